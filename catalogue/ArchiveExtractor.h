#pragma once

#include <QString>
#include <QStringList>

// Unpacks a zip archive (no password) under a folder. Entry names may use "/"
// or "\"; folders are created as needed; existing files are replaced and take
// the entry's stored time. An entry that would land outside the folder (with
// "..", an absolute path or a drive prefix) is refused and the rest unpacked.
struct ExtractionResult {
    bool opened = false;    // the file was a readable archive
    QStringList written;    // entry names written, "/"-separated
    QStringList refused;    // entry names refused as unsafe
    QStringList failed;     // entry names that could not be read or written
};

ExtractionResult extractArchive(const QString& archivePath, const QString& targetFolder);

// Whether an entry name stays inside the folder it is unpacked in.
bool isSafeEntryName(const QString& name);
