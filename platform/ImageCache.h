#pragma once

#include <QPixmap>
#include <QString>

// Images by resource name ("back.png", from the application's images) or by
// file path, each read once and shared afterwards. A missing or unreadable
// image is a null pixmap.
namespace ImageCache {

QPixmap named(const QString& name);
QPixmap fromFile(const QString& path);

} // namespace ImageCache
