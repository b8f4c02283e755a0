/*
 * Builds a bank archive. The database and an inner images.zip are written into a temporary folder
 * beside the target and packed together into MedicalDB.zip, which is then renamed onto the target
 * path. An empty string means success; any other string says which step failed, and nothing
 * reaches the target file until the final rename succeeds. The temporary folder and its contents
 * are removed when work goes out of scope.
 */
#include "tools/BankArchive.h"

#include "tools/BankDatabase.h"
#include "tools/ZipWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>

namespace BankArchive {

QString build(const BankContent& content, const QString& archivePath, const QByteArray& passphrase,
              const BankSchema::Layout& layout)
{
    const QFileInfo target(archivePath);
    if (!QDir().mkpath(target.absolutePath()))
        return QStringLiteral("cannot create folder %1").arg(target.absolutePath());
    // Work beside the target so that the final rename stays on one file system.
    QTemporaryDir work(QDir(target.absolutePath()).filePath(QStringLiteral(".orvane-bank-XXXXXX")));
    if (!work.isValid())
        return QStringLiteral("cannot create a work folder in %1").arg(target.absolutePath());

    const QString dbPath = work.filePath(QStringLiteral("MedicalDB.db"));
    const QString dbError = BankDatabase::write(content, dbPath, passphrase, layout);
    if (!dbError.isEmpty())
        return dbError;

    const QString imagesPath = work.filePath(QStringLiteral("images.zip"));
    ZipWriter images(imagesPath);
    if (!images.isOpen())
        return QStringLiteral("cannot create the image archive");
    for (const ImageFile& image : content.images) {
        // Images are stored under an images/ prefix inside images.zip.
        if (!images.addFile(QStringLiteral("images/") + image.name, image.path))
            return QStringLiteral("cannot pack %1").arg(image.path);
    }
    // images.zip must be closed, and so complete, before the outer archive reads it.
    if (!images.close())
        return QStringLiteral("cannot write the image archive");

    const QString partPath = work.filePath(QStringLiteral("MedicalDB.zip"));
    ZipWriter archive(partPath);
    if (!archive.isOpen() || !archive.addFile(QStringLiteral("MedicalDB.db"), dbPath) ||
        !archive.addFile(QStringLiteral("images.zip"), imagesPath) || !archive.close())
        return QStringLiteral("cannot write %1").arg(archivePath);

    std::error_code error;
    // The error_code overload reports failure instead of throwing, and a file already at the
    // target is replaced.
    std::filesystem::rename(QFile::encodeName(partPath).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), error);
    if (error)
        return QStringLiteral("cannot move the archive into place: %1")
            .arg(QString::fromStdString(error.message()));
    return QString();
}

} // namespace BankArchive
