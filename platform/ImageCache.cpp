#include "platform/ImageCache.h"

#include <QImageReader>
#include <QPixmapCache>

namespace {

QPixmap read(const QString& path, const QByteArray& format)
{
    if (format.isEmpty())
        return QPixmap(path);
    // A known format is read without guessing: guessing loads every image
    // plugin to ask it (several milliseconds at start-up).
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QPixmap cached(const QString& key, const QString& path, const QByteArray& format = {})
{
    QPixmap image;
    if (QPixmapCache::find(key, &image))
        return image;
    image = read(path, format);
    if (!image.isNull())
        QPixmapCache::insert(key, image);
    return image;
}

} // namespace

namespace ImageCache {

QPixmap named(const QString& name)
{
    // The interface images are ours, and PNG.
    return cached(QStringLiteral("named:") + name, QStringLiteral(":/images/") + name,
                  name.endsWith(u".png") ? QByteArrayLiteral("png") : QByteArray());
}

QPixmap fromFile(const QString& path)
{
    return cached(QStringLiteral("file:") + path, path);
}

} // namespace ImageCache
