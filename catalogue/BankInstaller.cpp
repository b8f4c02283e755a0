#include "catalogue/BankInstaller.h"

#include "bank/BankUserData.h"
#include "catalogue/ArchiveExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcInstall, "orvane.install")

namespace BankInstaller {
namespace {

const QString kArchive = QStringLiteral("MedicalDB.zip");
const QString kBank = QStringLiteral("MedicalDB");
const QString kStaging = QStringLiteral("MedicalDB.incoming");
const QString kRetired = QStringLiteral("MedicalDB.old");
const QString kDatabase = QStringLiteral("MedicalDB.db");
const QString kImages = QStringLiteral("images.zip");
const QString kStamp = QStringLiteral(".version");

} // namespace

Outcome install(const QString& subjectFolder, const QString& version, const QByteArray& passphrase)
{
    QDir folder(subjectFolder);
    QDir(folder.filePath(kStaging)).removeRecursively();
    const QString staging = folder.filePath(kStaging);

    const ExtractionResult archive = extractArchive(folder.filePath(kArchive), staging);
    if (!archive.opened)
        return Outcome::ArchiveUnreadable;
    QFile::remove(folder.filePath(kArchive));
    const QString images = QDir(staging).filePath(kImages);
    if (extractArchive(images, staging).opened)
        QFile::remove(images);

    const QString newDatabase = QDir(staging).filePath(kDatabase);
    if (!QFileInfo(newDatabase).isFile()) {
        qCWarning(lcInstall) << "no database in the archive of" << subjectFolder;
        QDir(staging).removeRecursively();
        return Outcome::NoDatabase;
    }
    const QString oldDatabase = folder.filePath(kBank + u'/' + kDatabase);
    if (QFileInfo(oldDatabase).isFile() && !BankUserData::carry(oldDatabase, newDatabase, passphrase))
        qCWarning(lcInstall) << "could not carry the user's progress into the new bank";

    QFile stamp(QDir(staging).filePath(kStamp));
    if (stamp.open(QIODevice::WriteOnly))
        stamp.write(version.toUtf8());
    stamp.close();

    QDir(folder.filePath(kRetired)).removeRecursively();
    folder.rename(kBank, kRetired);
    if (!folder.rename(kStaging, kBank)) {
        folder.rename(kRetired, kBank); // keep the old bank rather than none
        return Outcome::NoDatabase;
    }
    QDir(folder.filePath(kRetired)).removeRecursively();
    return Outcome::Installed;
}

QString installedVersion(const QString& subjectFolder)
{
    QFile stamp(QDir(subjectFolder).filePath(kBank + u'/' + kStamp));
    return stamp.open(QIODevice::ReadOnly) ? QString::fromUtf8(stamp.readAll()) : QString();
}

} // namespace BankInstaller
