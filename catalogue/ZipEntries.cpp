#include "catalogue/ZipEntries.h"

#include <QStringDecoder>

#include <algorithm>
#include <utility>
#include <vector>

namespace ZipEntries {

QString decodeName(const QByteArray& raw, bool utf8Flag)
{
    QString name;
    if (utf8Flag) {
        name = QString::fromUtf8(raw);
    } else {
        QStringDecoder gb18030("GB18030");
        name = gb18030.isValid() ? gb18030.decode(raw) : QString::fromUtf8(raw);
    }
    name.replace(u'\\', u'/');
    return name;
}

std::optional<Entry> current(unzFile zip)
{
    // The name's length comes first: minizip leaves a name that fills the
    // buffer unterminated, so the buffer is always one byte longer.
    Entry entry;
    if (unzGetCurrentFileInfo64(zip, &entry.info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        qsizetype(entry.info.size_filename) > kMaxNameBytes)
        return std::nullopt;
    QByteArray raw(qsizetype(entry.info.size_filename) + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &entry.info, raw.data(), uLong(raw.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK)
        return std::nullopt;
    raw.truncate(qsizetype(entry.info.size_filename));
    constexpr uLong kUtf8NamesFlag = 1 << 11;
    entry.name = decodeName(raw, entry.info.flag & kUtf8NamesFlag);
    return entry;
}

QString overlapping(unzFile zip)
{
    // Where each entry's stored data lies, as its local header gives it.
    std::vector<std::pair<ZPOS64_T, ZPOS64_T>> stretches;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return QStringLiteral("an unreadable entry");
        int method = 0;
        int level = 0;
        // Raw: only the local header is read, nothing is inflated.
        if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK)
            return QStringLiteral("an entry whose data cannot be found");
        const ZPOS64_T start = unzGetCurrentFileZStreamPos64(zip);
        unzCloseCurrentFile(zip);
        stretches.emplace_back(start, start + info.compressed_size);
    }
    std::sort(stretches.begin(), stretches.end());
    for (std::size_t i = 1; i < stretches.size(); ++i) {
        if (stretches[i].first < stretches[i - 1].second)
            return QStringLiteral("entries that overlap inside the archive");
    }
    return QString();
}

} // namespace ZipEntries
