#include "catalogue/StreamingExtractor.h"

#include "catalogue/ZipEntries.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <zlib.h>

Q_LOGGING_CATEGORY(lcStream, "orvane.unzip.stream")

namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kDescriptor = 0x08074b50;
constexpr int kChunk = 256 * 1024;
constexpr quint16 kUtf8Names = 1 << 11;
constexpr quint16 kHasDescriptor = 1 << 3;
constexpr quint16 kEncrypted = 1;

quint16 u16(const char* p)
{
    return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}

quint32 u32(const char* p)
{
    return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

} // namespace

StreamingExtractor::StreamingExtractor(QString archivePath, QString targetFolder,
                                       ExtractionLimits limits, EntryWritten entryWritten)
    : m_archivePath(std::move(archivePath)), m_targetFolder(std::move(targetFolder)),
      m_limits(limits), m_entryWritten(std::move(entryWritten))
{
}

StreamingExtractor::~StreamingExtractor()
{
    finish();
}

void StreamingExtractor::start()
{
    m_worker = std::thread([this] { run(); });
}

void StreamingExtractor::dataArrived()
{
    m_more.notify_all();
}

void StreamingExtractor::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_transferEnded = true;
    }
    m_more.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void StreamingExtractor::run()
{
    m_file = std::make_unique<QFile>(m_archivePath);
    // Unbuffered: every read sees what the writer has added since.
    if (!m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    QDir(m_targetFolder).removeRecursively();
    m_followed = followEntries();
    if (!m_followed)
        qCInfo(lcStream) << "stopped following" << m_archivePath
                         << "; it is unpacked when complete";
    m_file.reset();
}

bool StreamingExtractor::readExactly(char* out, qint64 n)
{
    qint64 done = 0;
    while (done < n) {
        const qint64 read = m_file->read(out + done, n - done);
        if (read < 0)
            return false;
        done += read;
        if (done == n)
            break;
        std::unique_lock lock(m_mutex);
        if (m_transferEnded) {
            // The writer may have added bytes just before it ended.
            lock.unlock();
            const qint64 last = m_file->read(out + done, n - done);
            return last >= 0 && done + last == n;
        }
        m_more.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

bool StreamingExtractor::skip(qint64 n)
{
    QByteArray scratch(int(std::min<qint64>(n, kChunk)), Qt::Uninitialized);
    while (n > 0) {
        const qint64 step = std::min<qint64>(n, scratch.size());
        if (!readExactly(scratch.data(), step))
            return false;
        n -= step;
    }
    return true;
}

bool StreamingExtractor::followEntries()
{
    const QDir target(m_targetFolder);
    char header[30];
    QByteArray in(kChunk, Qt::Uninitialized);
    QByteArray out(kChunk, Qt::Uninitialized);
    for (;;) {
        if (!readExactly(header, 4))
            return false;
        const quint32 signature = u32(header);
        if (signature == kCentralHeader)
            return true;
        if (signature != kLocalHeader || !readExactly(header + 4, 26))
            return false;
        const quint16 flags = u16(header + 6);
        const quint16 method = u16(header + 8);
        const quint32 declaredCrc = u32(header + 14);
        const quint32 compressedSize = u32(header + 18);
        const quint32 size = u32(header + 22);
        QByteArray rawName(u16(header + 26), Qt::Uninitialized);
        const quint16 extraLength = u16(header + 28);
        if (rawName.size() > ZipEntries::kMaxNameBytes ||
            !readExactly(rawName.data(), rawName.size()) || !skip(extraLength))
            return false;
        // Encrypted, zip64 or unknown methods, and stored data of unknown length, are left to the
        // full unpacking.
        if ((flags & kEncrypted) || compressedSize == 0xffffffffu || size == 0xffffffffu ||
            (method != 0 && method != Z_DEFLATED) || (method == 0 && (flags & kHasDescriptor)))
            return false;
        const QString name = ZipEntries::decodeName(rawName, flags & kUtf8Names);
        if (!isSafeEntryName(name) || m_written.size() >= m_limits.maxEntries)
            return false;

        QFile file;
        const bool folder = name.endsWith(u'/');
        if (folder) {
            target.mkpath(name);
        } else {
            target.mkpath(QFileInfo(name).path());
            file.setFileName(target.filePath(name));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
        }
        quint32 crc = crc32(0, nullptr, 0);
        qint64 written = 0;
        const qint64 allowance = qint64(compressedSize) * m_limits.maxRatio + (1 << 20);
        const auto put = [&](const char* data, qint64 n) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(n));
            written += n;
            m_total += n;
            return (folder || file.write(data, n) == n) && m_total <= m_limits.maxTotalBytes &&
                   ((flags & kHasDescriptor) || written <= allowance);
        };
        if (method == 0) {
            qint64 left = compressedSize;
            while (left > 0) {
                const qint64 step = std::min<qint64>(left, kChunk);
                if (!readExactly(in.data(), step) || !put(in.constData(), step))
                    return false;
                left -= step;
            }
        } else {
            // Inflated piecewise; bytes read past the stream's end are handed back.
            z_stream z{};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                return false;
            int rc = Z_OK;
            while (rc != Z_STREAM_END) {
                if (z.avail_in == 0) {
                    const qint64 available =
                        std::max<qint64>(1, std::min<qint64>(kChunk, m_file->bytesAvailable()));
                    if (!readExactly(in.data(), available)) {
                        inflateEnd(&z);
                        return false;
                    }
                    z.next_in = reinterpret_cast<Bytef*>(in.data());
                    z.avail_in = uInt(available);
                }
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = uInt(out.size());
                rc = inflate(&z, Z_NO_FLUSH);
                if ((rc != Z_OK && rc != Z_STREAM_END) ||
                    !put(out.constData(), out.size() - qint64(z.avail_out))) {
                    inflateEnd(&z);
                    return false;
                }
            }
            const qint64 unread = z.avail_in;
            inflateEnd(&z);
            if (unread > 0 && !m_file->seek(m_file->pos() - unread))
                return false;
        }
        quint32 expectedCrc = declaredCrc;
        if (flags & kHasDescriptor) {
            char descriptor[16];
            if (!readExactly(descriptor, 12))
                return false;
            const bool signed_ = u32(descriptor) == kDescriptor;
            if (signed_ && !readExactly(descriptor + 12, 4))
                return false;
            expectedCrc = u32(descriptor + (signed_ ? 4 : 0));
        }
        if (!folder && !file.flush())
            return false;
        file.close();
        if (crc != expectedCrc)
            return false;
        m_written.append({name, crc, written});
        if (!folder && m_entryWritten)
            m_entryWritten(name, file.fileName());
    }
}

bool StreamingExtractor::verify(const QString& completeArchive) const
{
    if (!m_followed)
        return false;
    unzFile zip = unzOpen64(QFile::encodeName(completeArchive).constData());
    if (!zip)
        return false;
    qsizetype index = 0;
    bool same = true;
    for (int rc = unzGoToFirstFile(zip); same && rc == UNZ_OK; rc = unzGoToNextFile(zip), ++index) {
        const std::optional<ZipEntries::Entry> listed = ZipEntries::current(zip);
        same = listed && index < m_written.size();
        if (!same)
            break;
        const Written& entry = m_written.at(index);
        same = entry.name == listed->name && entry.crc == quint32(listed->info.crc) &&
               entry.size == qint64(listed->info.uncompressed_size);
    }
    unzClose(zip);
    return same && index == m_written.size();
}
