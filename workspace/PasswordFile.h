#pragma once

#include <QString>

#include <optional>

// The last account's password in a plain file that only this computer's
// account can read (0600), for a desktop without a secret store, and only
// when the user chose it. The file names the account beside the password,
// so a password never comes back for another name. Replaced whole on every
// write.
class PasswordFile {
public:
    explicit PasswordFile(QString filePath) : m_filePath(std::move(filePath)) {}

    QString filePath() const { return m_filePath; }
    // The password kept for account; nothing for another account or no file.
    std::optional<QString> read(const QString& account) const;
    // False, with the reason in errorText, when the file could not be written.
    bool write(const QString& account, const QString& password);
    // Deletes the file; true when none is left.
    bool remove();
    QString errorText() const { return m_error; }

private:
    QString m_filePath;
    QString m_error;
};
