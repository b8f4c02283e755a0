#pragma once

#include <QString>

// Where one installed bank lives: the caches folder joined with the bank
// folder name ("dir1_dir2" of the catalogue). It can be downloaded again, so
// it may live among the caches; what an account answers goes to the
// account's own copy of it, in the data folder.
class BankLocation {
public:
    BankLocation(const QString& cachesFolder, const QString& folderName);

    // The account's own copy of the bank:
    // "<documents>/Banks/<user>/<folder>/MedicalDB.db" (the user named as in
    // their settings file's name).
    static QString accountCopyPath(const QString& documentsFolder, const QString& userName,
                                   const QString& folderName);
    // Where every account's copies of banks live.
    static QString accountCopiesFolder(const QString& documentsFolder);

    QString downPath() const { return m_root; }
    QString zipPath() const;
    QString DBPath() const;
    QString imgPath() const;
    bool hasDB() const;

private:
    QString m_root;
};
