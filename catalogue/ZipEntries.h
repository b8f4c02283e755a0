#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <unzip.h>

// Reading a zip archive's central directory safely, shared by the extractors.
namespace ZipEntries {

// Longer names are refused: no bank holds one, and a path built from one
// would be beyond what the file system takes anyway.
constexpr qsizetype kMaxNameBytes = 1024;

// A raw entry name as text, "/"-separated. Names are UTF-8 when the archive
// flags them so (bit 11); otherwise they are in the writer's code page: for
// the Chinese Windows tools publishers use, GB18030, of which plain ASCII
// names are a part.
QString decodeName(const QByteArray& raw, bool utf8Flag);

// The current entry's information and its whole name, however long the name
// is in the archive; nothing when the entry cannot be read or its name is
// longer than kMaxNameBytes.
struct Entry {
    unz_file_info64 info{};
    QString name;
};
std::optional<Entry> current(unzFile zip);

// Why the entries' stored data overlap (one stretch of the file read as
// several entries, which unpacks a small archive to far more than its size),
// or why an entry's data cannot be located; empty when each entry has a
// stretch of its own. Leaves the archive at no particular entry.
QString overlapping(unzFile zip);

} // namespace ZipEntries
