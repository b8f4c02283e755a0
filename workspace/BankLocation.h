#pragma once

#include <QString>

// Where one installed bank lives: the caches folder joined with the bank
// folder name ("dir1_dir2" of the catalogue).
class BankLocation {
public:
    BankLocation(const QString& cachesFolder, const QString& folderName);

    QString downPath() const { return m_root; }
    QString zipPath() const;
    QString DBPath() const;
    QString imgPath() const;
    bool hasDB() const;

private:
    QString m_root;
};
