/*
 * Writes a bank's content out as a source folder: pictures first, then the document. It stops at
 * the first failure and returns its message.
 */
#include "tools/SourceFolder.h"

#include "tools/BankSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace SourceFolder {

QString write(const BankContent& content, const QString& folder)
{
    const QDir dir(folder);
    // A missing path or an empty folder is accepted; a file, or a folder with any entry, is
    // refused.
    if (QFileInfo(folder).exists() &&
        (!QFileInfo(folder).isDir() || !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)))
        return QStringLiteral("%1 is not an empty folder; give a new one").arg(folder);
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make %1").arg(folder);
    for (const ImageFile& image : content.images) {
        const QString target = dir.filePath(QStringLiteral("images/") + image.name);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(image.path, target))
            return QStringLiteral("cannot copy %1 to %2").arg(image.path, target);
    }
    const QByteArray document = BankSource::write(content);
    // QSaveFile writes to a temporary file and replaces bank.json only on commit, so a failed
    // write leaves no partial document.
    QSaveFile out(dir.filePath(QStringLiteral("bank.json")));
    if (!out.open(QIODevice::WriteOnly) || out.write(document) != document.size() || !out.commit())
        return QStringLiteral("cannot write %1").arg(out.fileName());
    return QString();
}

} // namespace SourceFolder
