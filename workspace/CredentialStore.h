#pragma once

#include "platform/core/Result.h"
#include "workspace/OfflineVerifier.h"
#include "workspace/PasswordFile.h"
#include "workspace/SecretStore.h"
#include "workspace/SessionTokenStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The desktop's secret service through QtKeychain; without a secret service
// its jobs fail fast.
class KeychainSecretStore : public SecretStore {
public:
    void writeSecret(const QString& key, const QString& secret, QObject* context,
                     Written done) override;
    void readSecret(const QString& key, QObject* context, Read done) override;
    void deleteSecret(const QString& key, QObject* context, Deleted done) override;
    void checkAvailable(QObject* context, Checked done) override;
};

struct StoredCredentials {
    QString userName; // empty on a fresh installation
    QString password; // empty when none was kept
};

// The last account that signed in. The name goes to the preferences file
// under "user_name"; the password goes to the secret store, filed under the
// account's name, so a password never comes back beside another account's
// name. A desktop without a secret store would ask for the password at every
// start: there the user may choose to keep it in a plain file that only this
// computer's account can read (PasswordFile, 0600). That is off until chosen,
// and turning it off deletes the file; without the choice no password is
// written to disk. Beside the preferences file: that file, the verifiers
// that let accounts sign in offline, and the account's session token.
class CredentialStore {
public:
    using Loaded = std::function<void(const StoredCredentials&)>;

    CredentialStore(QString preferencesFile, std::shared_ptr<SecretStore> secrets);

    // The name is written at once, the password handed to the secret store,
    // and to the file when the user chose it; fails, with words to show, when
    // that file could not be written.
    Result<> save(const QString& userName, const QString& password);
    // Answers once the secret store has (at once without one), while context
    // exists; the password from the file when the store has none and the
    // user chose the file.
    void load(QObject* context, Loaded done) const;
    QString storedUserName() const;

    // The user's choice of keeping the password in the file (off by default).
    bool keepsPasswordInFile() const;
    Result<> setKeepsPasswordInFile(bool keep);
    QString passwordFilePath() const { return m_passwordFile.filePath(); }
    // Whether a secret store answers on this desktop; later, while context exists.
    void checkSecretStore(QObject* context, std::function<void(bool)> done) const;

    OfflineVerifiers& offlineVerifiers() { return m_offline; }
    SessionTokenStore& sessionTokens() { return m_tokens; }

private:
    QString m_preferencesFile;
    OfflineVerifiers m_offline;
    std::shared_ptr<SecretStore> m_secrets;
    PasswordFile m_passwordFile;
    SessionTokenStore m_tokens;
};
