#pragma once

#include <QPixmap>
#include <QString>

// Images by resource name ("back.png", from the application's images) or by
// file path, each read once and shared afterwards. A missing or unreadable
// image is a null pixmap.
namespace ImageCache {

// The application's images come drawn at 1, 2 and 3 pixels a point
// ("back@2x.png"): the one for the screens' device pixel ratio is read, so a
// scaled interface draws its pictures sharp, at the same size in points.
QPixmap named(const QString& name);
// The same for a given device pixel ratio: the smallest drawing with at
// least that many pixels a point (the largest there is beyond 3).
QPixmap named(const QString& name, qreal devicePixelRatio);
QPixmap fromFile(const QString& path);

} // namespace ImageCache
