#pragma once

#include <QByteArray>
#include <QString>

// Installs a downloaded bank archive in its subject folder:
// "MedicalDB.zip" is unpacked (with its inner "images.zip") into a staging
// folder and, only when that holds a database, put in place of "MedicalDB".
// A bank already there hands its user progress to the new one first. The
// installed version is stamped in "MedicalDB/.version".
namespace BankInstaller {

enum class Outcome {
    Installed,
    ArchiveUnreadable, // the archive stays where it is; nothing changes
    NoDatabase,        // the archive held no (acceptable) database; nothing changes
};

Outcome install(const QString& subjectFolder, const QString& version, const QByteArray& passphrase);

// The version stamped by the last installation; empty when there is none.
QString installedVersion(const QString& subjectFolder);

} // namespace BankInstaller
