/*
 * Reads every entry of a zip archive into memory with minizip, keyed by entry name, and stops at
 * the first entry whose header or data cannot be opened.
 */
#include "tests/tools/ZipEntries.h"

#include <QFile>

#include <unzip.h>

QMap<QString, QByteArray> zipEntries(const QString& path)
{
    QMap<QString, QByteArray> entries;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return entries;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK)
            break;
        // The buffer is sized from the entry header's uncompressed size.
        QByteArray data(qsizetype(info.uncompressed_size), Qt::Uninitialized);
        const int read = unzReadCurrentFile(zip, data.data(), unsigned(data.size()));
        unzCloseCurrentFile(zip);
        // A failed read stores an empty entry, and a short read keeps only the bytes read.
        entries.insert(QString::fromUtf8(name), data.left(qMax(read, 0)));
    }
    unzClose(zip);
    return entries;
}
