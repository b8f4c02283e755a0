/*
 * Unpacks a zip in two passes over its central directory. checkDirectory first refuses the whole
 * archive on entry count, unreadable or overlong names, each entry's ratio, the declared total or
 * shared stored data. Only then does the second pass create folders and hand each entry to
 * Unpacker, which counts the bytes it actually writes against the same limits. Names end up in the
 * written, refused or failed lists, and the first entry that breaks a limit stops the pass.
 */
#include "catalogue/ArchiveExtractor.h"

#include "catalogue/ZipEntries.h"
#include "workspace/RelativePath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUnzip, "orvane.unzip")

namespace {

constexpr int kBufferBytes = 256 * 1024;
// Tiny entries compress far better than any ratio says; they are let be.
constexpr qint64 kRatioSlackBytes = 1 << 20;

QDateTime entryTime(const unz_file_info64& info)
{
    // tm_mon counts months from 0, hence the +1. An impossible date gives an invalid QDateTime,
    // which writeEntry leaves unapplied.
    const tm_unz& t = info.tmu_date;
    return QDateTime(QDate(int(t.tm_year), int(t.tm_mon) + 1, int(t.tm_mday)),
                     QTime(int(t.tm_hour), int(t.tm_min), int(t.tm_sec)));
}

qint64 entryAllowance(const unz_file_info64& info, const ExtractionLimits& limits)
{
    // For example, 1,000 compressed bytes at ratio 200 allow 200,000 + 1,048,576 = 1,248,576
    // bytes, so even a 10-byte entry may unpack to about 1 MiB.
    return qint64(info.compressed_size) * limits.maxRatio + kRatioSlackBytes;
}

// Reads the central directory: every name must be readable and of a sane
// length, the declared sizes within the limits, and no two entries may share
// stored data.
QString checkDirectory(unzFile zip, const ExtractionLimits& limits, qint64& declaredTotal)
{
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK)
        return QStringLiteral("unreadable directory");
    // The entry count comes from the global header, so an archive with too many entries is refused
    // before any of them is walked.
    if (global.number_entry > ZPOS64_T(limits.maxEntries))
        return QStringLiteral("more than %1 entries").arg(limits.maxEntries);
    declaredTotal = 0;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        const std::optional<ZipEntries::Entry> entry = ZipEntries::current(zip);
        if (!entry)
            return QStringLiteral("an entry name longer than %1 bytes, or unreadable")
                .arg(ZipEntries::kMaxNameBytes);
        const unz_file_info64& info = entry->info;
        if (qint64(info.uncompressed_size) > entryAllowance(info, limits))
            return QStringLiteral("an entry expands more than %1 times").arg(limits.maxRatio);
        // The declared total also becomes the total that Unpacker passes to the progress callback.
        declaredTotal += qint64(info.uncompressed_size);
        if (declaredTotal > limits.maxTotalBytes)
            return QStringLiteral("more than %1 bytes").arg(limits.maxTotalBytes);
    }
    // An empty reason from overlapping means the archive passed every check.
    return ZipEntries::overlapping(zip);
}

class Unpacker {
public:
    // limits and progress are held by reference and must outlive the Unpacker, as they do in
    // extractArchive. m_done runs across all entries, so the total limit covers the whole archive.
    Unpacker(unzFile zip, const ExtractionLimits& limits, const ExtractionProgress& progress,
             qint64 total)
        : m_zip(zip), m_limits(limits), m_progress(progress), m_total(total),
          m_buffer(kBufferBytes, Qt::Uninitialized)
    {
    }

    // Writes the current entry. Sizes are counted as written, so an entry that
    // lies about its size in the directory is still held to the limits.
    bool writeEntry(const QString& path, const unz_file_info64& info, QString& overLimit)
    {
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        QFile out(path);
        bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const qint64 allowance = entryAllowance(info, m_limits);
        qint64 written = 0;
        while (ok) {
            // A negative read is a zlib or file error, and 0 is the end of the entry.
            const int read = unzReadCurrentFile(m_zip, m_buffer.data(), kBufferBytes);
            if (read < 0)
                ok = false;
            if (read <= 0)
                break;
            written += read;
            m_done += read;
            // The count is checked before the chunk is written, so the chunk that crosses the
            // entry's allowance or the archive total never reaches disk.
            if (written > allowance || m_done > m_limits.maxTotalBytes) {
                overLimit = QStringLiteral("an entry unpacks to more than it declared");
                ok = false;
                break;
            }
            // A short write clears ok, which ends the loop before the next read.
            ok = out.write(m_buffer.constData(), read) == read;
            if (m_progress)
                m_progress(m_done, m_total);
        }
        // The close and the flush are placed before "&& ok" so that they run even after a failure.
        ok = unzCloseCurrentFile(m_zip) == UNZ_OK && ok;
        ok = out.flush() && ok;
        out.close();
        if (ok) {
            const QDateTime time = entryTime(info);
            if (time.isValid())
                out.setFileTime(time, QFileDevice::FileModificationTime);
        } else {
            // A failed entry leaves no partial file behind; only complete files get the stored
            // time.
            out.remove();
        }
        return ok;
    }

private:
    unzFile m_zip;
    const ExtractionLimits& m_limits;
    const ExtractionProgress& m_progress;
    qint64 m_total;
    qint64 m_done = 0;
    QByteArray m_buffer;
};

} // namespace

bool isSafeEntryName(const QString& name)
{
    return RelativePath::staysInside(name);
}

ExtractionResult extractArchive(const QString& archivePath, const QString& targetFolder,
                                const ExtractionLimits& limits, const ExtractionProgress& progress)
{
    ExtractionResult result;
    // A null handle leaves opened false and every list empty.
    unzFile zip = unzOpen64(QFile::encodeName(archivePath).constData());
    if (!zip)
        return result;
    result.opened = true;
    qint64 declaredTotal = 0;
    result.overLimit = checkDirectory(zip, limits, declaredTotal);
    if (!result.overLimit.isEmpty()) {
        qCWarning(lcUnzip) << "refused archive" << archivePath << ":" << result.overLimit;
        unzClose(zip);
        return result;
    }
    const QDir target(targetFolder);
    // The target folder is created only after the whole directory passed the checks.
    target.mkpath(QStringLiteral("."));
    Unpacker unpacker(zip, limits, progress, declaredTotal);

    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        const std::optional<ZipEntries::Entry> entry = ZipEntries::current(zip);
        if (!entry) {
            // An entry whose name could not be read is recorded as an empty string.
            result.failed.append(QString());
            continue;
        }
        const QString& name = entry->name;
        const unz_file_info64& info = entry->info;
        if (!isSafeEntryName(name)) {
            qCWarning(lcUnzip) << "refused unsafe entry" << name << "in" << archivePath;
            result.refused.append(name);
            continue;
        }
        // A name ending in "/" is a folder entry and is only created.
        if (name.endsWith(u'/')) {
            target.mkpath(name);
            continue;
        }
        // Parents are made for each file, since archives may list files without folder entries.
        target.mkpath(QFileInfo(name).path());
        if (unpacker.writeEntry(target.filePath(name), info, result.overLimit))
            result.written.append(name);
        else
            result.failed.append(name);
        // Entries written before the limit was hit stay on disk and in written.
        if (!result.overLimit.isEmpty()) {
            qCWarning(lcUnzip) << "refused archive" << archivePath << ":" << result.overLimit;
            break;
        }
    }
    unzClose(zip);
    return result;
}
