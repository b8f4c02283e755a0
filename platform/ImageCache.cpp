#include "platform/ImageCache.h"

#include <QGuiApplication>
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

// Kept with its device pixel ratio set: setting it on a shared copy would copy the pixels.
QPixmap cached(const QString& key, const QString& path, const QByteArray& format = {},
               int pixelsPerPoint = 1)
{
    QPixmap image;
    if (QPixmapCache::find(key, &image))
        return image;
    image = read(path, format);
    if (!image.isNull()) {
        image.setDevicePixelRatio(pixelsPerPoint);
        QPixmapCache::insert(key, image);
    }
    return image;
}

} // namespace

namespace ImageCache {

QPixmap named(const QString& name)
{
    return named(name, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
}

QPixmap named(const QString& name, qreal devicePixelRatio)
{
    // The interface images are ours, and PNG.
    const bool png = name.endsWith(u".png");
    const QByteArray format = png ? QByteArrayLiteral("png") : QByteArray();
    const int scale = devicePixelRatio <= 1 ? 1 : devicePixelRatio <= 2 ? 2 : 3;
    if (png && scale > 1) {
        const QString scaled = name.chopped(4) + QStringLiteral("@%1x.png").arg(scale);
        const QPixmap image = cached(QStringLiteral("named:") + scaled,
                                     QStringLiteral(":/images/") + scaled, format, scale);
        if (!image.isNull())
            return image;
    }
    return cached(QStringLiteral("named:") + name, QStringLiteral(":/images/") + name, format);
}

QPixmap fromFile(const QString& path)
{
    return cached(QStringLiteral("file:") + path, path);
}

} // namespace ImageCache
