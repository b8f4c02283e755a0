#include "tools/ZipWriter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <zip.h>

namespace {

zip_fileinfo fileInfoFor(const QDateTime& time)
{
    zip_fileinfo info{};
    const QDate date = time.date();
    const QTime clock = time.time();
    info.tmz_date.tm_year = uInt(date.year());
    info.tmz_date.tm_mon = uInt(date.month() - 1);
    info.tmz_date.tm_mday = uInt(date.day());
    info.tmz_date.tm_hour = uInt(clock.hour());
    info.tmz_date.tm_min = uInt(clock.minute());
    info.tmz_date.tm_sec = uInt(clock.second());
    return info;
}

} // namespace

ZipWriter::ZipWriter(const QString& path, NameEncoding names)
    : m_zip(zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE)), m_names(names)
{
}

bool ZipWriter::openEntry(const QString& entryName, const QDateTime& time, bool large)
{
    constexpr uLong kUtf8NamesFlag = 1 << 11;
    constexpr uLong kMadeByUnix = 3 << 8 | 20;
    const zip_fileinfo info = fileInfoFor(time);
    const bool utf8 = m_names == NameEncoding::Utf8;
    const QByteArray name = utf8 ? entryName.toUtf8() : QStringEncoder("GB18030").encode(entryName);
    return zipOpenNewFileInZip4_64(static_cast<zipFile>(m_zip), name.constData(), &info, nullptr, 0,
                                   nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0,
                                   -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                   kMadeByUnix, utf8 ? kUtf8NamesFlag : 0, large ? 1 : 0) == ZIP_OK;
}

ZipWriter::~ZipWriter()
{
    if (m_zip)
        zipClose(static_cast<zipFile>(m_zip), nullptr);
}

bool ZipWriter::addData(const QString& entryName, const QByteArray& data)
{
    if (!m_zip)
        return false;
    auto* zip = static_cast<zipFile>(m_zip);
    bool ok = openEntry(entryName, QDateTime::currentDateTime(), data.size() > 0xffffffffLL);
    ok = ok && zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK;
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    m_ok = m_ok && ok;
    return ok;
}

bool ZipWriter::addFile(const QString& entryName, const QString& sourcePath)
{
    if (!m_zip)
        return false;
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        m_ok = false;
        return false;
    }
    auto* zip = static_cast<zipFile>(m_zip);
    bool ok = openEntry(entryName, QFileInfo(source).lastModified(), source.size() > 0xffffffffLL);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    while (ok && !source.atEnd()) {
        const qint64 read = source.read(buffer.data(), buffer.size());
        ok = read >= 0 && zipWriteInFileInZip(zip, buffer.constData(), unsigned(read)) == ZIP_OK;
    }
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    m_ok = m_ok && ok;
    return ok;
}

bool ZipWriter::close()
{
    if (!m_zip)
        return false;
    const bool closed = zipClose(static_cast<zipFile>(m_zip), nullptr) == ZIP_OK;
    m_zip = nullptr;
    return closed && m_ok;
}
