#include "platform/ImageCache.h"

#include <QPixmapCache>

namespace {

QPixmap cached(const QString& key, const QString& path)
{
    QPixmap image;
    if (QPixmapCache::find(key, &image))
        return image;
    if (image.load(path))
        QPixmapCache::insert(key, image);
    return image;
}

} // namespace

namespace ImageCache {

QPixmap named(const QString& name)
{
    return cached(QStringLiteral("named:") + name, QStringLiteral(":/images/") + name);
}

QPixmap fromFile(const QString& path)
{
    return cached(QStringLiteral("file:") + path, path);
}

} // namespace ImageCache
