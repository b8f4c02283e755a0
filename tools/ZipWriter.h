#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Writes a zip archive entry by entry (deflated, no password). Names are
// UTF-8 with the archive's UTF-8 flag set, or, as common Chinese Windows
// tools write them, GB18030 without the flag.
class ZipWriter {
public:
    enum class NameEncoding { Utf8, Gb18030 };

    explicit ZipWriter(const QString& path, NameEncoding names = NameEncoding::Utf8);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // Adds a file's content under entryName, with the file's modification time.
    bool addFile(const QString& entryName, const QString& sourcePath);
    bool addData(const QString& entryName, const QByteArray& data);
    // Writes the central directory; false when anything failed.
    bool close();

private:
    bool openEntry(const QString& entryName, const QDateTime& time, bool large);

    void* m_zip = nullptr;
    NameEncoding m_names;
    bool m_ok = true;
};
