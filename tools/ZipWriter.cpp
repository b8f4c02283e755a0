#include "tools/ZipWriter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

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

ZipWriter::ZipWriter(const QString& path)
    : m_zip(zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE))
{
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
    const zip_fileinfo info = fileInfoFor(QDateTime::currentDateTime());
    auto* zip = static_cast<zipFile>(m_zip);
    const QByteArray name = entryName.toUtf8();
    bool ok = zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, data.size() > 0xffffffffLL) == ZIP_OK;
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
    const zip_fileinfo info = fileInfoFor(QFileInfo(source).lastModified());
    auto* zip = static_cast<zipFile>(m_zip);
    const QByteArray name = entryName.toUtf8();
    bool ok = zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, source.size() > 0xffffffffLL) == ZIP_OK;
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
