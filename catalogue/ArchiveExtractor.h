#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Unpacks a zip archive (no password) under a folder. Entry names may use "/"
// or "\"; folders are created as needed; existing files are replaced and take
// the entry's stored time. An entry that would land outside the folder (with
// "..", an absolute path or a drive prefix) is refused and the rest unpacked.
// Names are UTF-8 when the archive flags them so, else GB18030.

// What an archive may unpack to. An archive over a limit unpacks nothing
// more once that is known: it is refused as a whole, as is one with an entry
// name longer than 1,024 bytes or with entries that share stored data.
struct ExtractionLimits {
    qint64 maxTotalBytes = 4LL << 30; // everything unpacked, in bytes
    int maxEntries = 50000;
    int maxRatio = 200; // unpacked size per compressed byte, per entry
};

struct ExtractionResult {
    bool opened = false; // the file was a readable archive
    QString overLimit;   // which limit or rule the archive broke; empty when none
    QStringList written; // entry names written, "/"-separated
    QStringList refused; // entry names refused as unsafe
    QStringList failed;  // entry names that could not be read or written
    bool complete() const { return opened && overLimit.isEmpty() && failed.isEmpty(); }
};

// Told the bytes unpacked so far and the archive's declared total.
using ExtractionProgress = std::function<void(qint64 done, qint64 total)>;

ExtractionResult extractArchive(const QString& archivePath, const QString& targetFolder,
                                const ExtractionLimits& limits = {},
                                const ExtractionProgress& progress = {});

// Whether an entry name stays inside the folder it is unpacked in.
bool isSafeEntryName(const QString& name);
