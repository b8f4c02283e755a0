#include "catalogue/ArchiveExtractor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringDecoder>

#include <unzip.h>

Q_LOGGING_CATEGORY(lcUnzip, "orvane.unzip")

namespace {

constexpr int kBufferBytes = 4096;

QString normalised(const QString& name)
{
    QString out = name;
    out.replace(u'\\', u'/');
    return out;
}

QDateTime entryTime(const unz_file_info64& info)
{
    const tm_unz& t = info.tmu_date;
    return QDateTime(QDate(int(t.tm_year), int(t.tm_mon) + 1, int(t.tm_mday)),
                     QTime(int(t.tm_hour), int(t.tm_min), int(t.tm_sec)));
}

bool writeEntry(unzFile zip, const QString& path, const QDateTime& time)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    QFile out(path);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    char buffer[kBufferBytes];
    while (ok) {
        const int read = unzReadCurrentFile(zip, buffer, kBufferBytes);
        if (read < 0)
            ok = false;
        if (read <= 0)
            break;
        ok = out.write(buffer, read) == read;
    }
    ok = unzCloseCurrentFile(zip) == UNZ_OK && ok;
    out.close();
    if (ok && time.isValid())
        out.setFileTime(time, QFileDevice::FileModificationTime);
    if (!ok)
        out.remove();
    return ok;
}

QString entryName(const char* raw, const unz_file_info64& info)
{
    // Names are UTF-8 when the archive says so (bit 11). Without the flag they
    // are in the writer's code page: for the Chinese Windows tools publishers
    // use, GB18030, of which plain ASCII names are a part.
    constexpr uLong kUtf8NamesFlag = 1 << 11;
    if (info.flag & kUtf8NamesFlag)
        return QString::fromUtf8(raw);
    QStringDecoder gb18030("GB18030");
    return gb18030.isValid() ? gb18030.decode(QByteArrayView(raw)) : QString::fromUtf8(raw);
}

} // namespace

bool isSafeEntryName(const QString& name)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    const QString path = normalised(name);
    if (path.isEmpty() || path.startsWith(u'/') || drive.match(path).hasMatch())
        return false;
    const QStringList parts = path.split(u'/');
    return !parts.contains(QStringLiteral(".."));
}

ExtractionResult extractArchive(const QString& archivePath, const QString& targetFolder)
{
    ExtractionResult result;
    unzFile zip = unzOpen64(QFile::encodeName(archivePath).constData());
    if (!zip)
        return result;
    result.opened = true;
    const QDir target(targetFolder);
    target.mkpath(QStringLiteral("."));

    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char rawName[4096];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK) {
            result.failed.append(QString());
            continue;
        }
        const QString name = normalised(entryName(rawName, info));
        if (!isSafeEntryName(name)) {
            qCWarning(lcUnzip) << "refused unsafe entry" << name << "in" << archivePath;
            result.refused.append(name);
            continue;
        }
        const QString path = target.filePath(name);
        if (name.endsWith(u'/')) {
            target.mkpath(name);
            continue;
        }
        target.mkpath(QFileInfo(name).path());
        if (writeEntry(zip, path, entryTime(info)))
            result.written.append(name);
        else
            result.failed.append(name);
    }
    unzClose(zip);
    return result;
}
