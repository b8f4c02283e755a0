#pragma once

#include <QByteArray>
#include <QString>

// Writes a zip archive entry by entry (deflated, no password).
class ZipWriter {
public:
    explicit ZipWriter(const QString& path);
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
    void* m_zip = nullptr;
    bool m_ok = true;
};
