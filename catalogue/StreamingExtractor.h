#pragma once

#include "catalogue/ArchiveExtractor.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Unpacks a zip archive while it is still being downloaded: a worker thread
// follows the growing file entry by entry (local headers, deflated or stored
// data, data descriptors), so that unpacking ends soon after the transfer.
// It gives up quietly on anything it cannot follow; the caller then unpacks
// the finished archive the usual way. A streamed result counts only when it
// agrees with the archive's central directory (see verify()).
class StreamingExtractor {
public:
    // Heard on the worker thread once an entry has been written whole.
    using EntryWritten = std::function<void(const QString& name, const QString& path)>;

    StreamingExtractor(QString archivePath, QString targetFolder, ExtractionLimits limits,
                       EntryWritten entryWritten = {});
    ~StreamingExtractor();
    StreamingExtractor(const StreamingExtractor&) = delete;
    StreamingExtractor& operator=(const StreamingExtractor&) = delete;

    void start();
    // More bytes are in the file.
    void dataArrived();
    // The transfer has ended; waits until the worker has followed it to its end.
    void finish();
    // After finish(): whether every entry of the complete archive's central
    // directory was written with the size and checksum it lists, and nothing else.
    bool verify(const QString& completeArchive) const;
    QString targetFolder() const { return m_targetFolder; }

private:
    struct Written {
        QString name;
        quint32 crc = 0;
        qint64 size = 0;
    };

    void run();
    bool followEntries();
    // Waits until the file holds n more bytes from the current position.
    bool readExactly(char* out, qint64 n);
    bool skip(qint64 n);

    QString m_archivePath;
    QString m_targetFolder;
    ExtractionLimits m_limits;
    EntryWritten m_entryWritten;

    std::mutex m_mutex;
    std::condition_variable m_more;
    bool m_transferEnded = false;
    std::thread m_worker;

    // Worker state.
    std::unique_ptr<QFile> m_file;
    QList<Written> m_written;
    qint64 m_total = 0;
    bool m_followed = false; // the worker reached the central directory cleanly
};
