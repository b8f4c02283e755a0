#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>

#include <optional>

// Reading colours out of a window's picture, for the contrast sweep: what
// ink a region shows and what that ink stands on, and the colour of a band
// around a rectangle. Regions are in window points; scale is the picture's
// pixels a point.
namespace PixelMeasure {

// Points of a rounded corner, left out: a rounded fill blends there with
// what lies behind it, and no text reaches so far.
inline constexpr int kCorner = 12;

// A rectangle less its four corners (at most a quarter of a side each).
QRegion withoutCorners(const QRect& rect, int reach);

// The commonest colour of the band between two rectangles, corners left out;
// invalid when the band lies outside the picture.
QColor bandColour(const QImage& image, const QRect& outer, const QRect& inner, qreal scale);

// What a region of a widget (whose whole rectangle is rect) shows: its ink,
// the strongest colour drawn on more than a few pixels (antialiasing only
// blends ink towards the surface, so this is the text's or the shape's own),
// and the surface it stands on, the commonest of the widget's surfaces two
// pixels from the ink (a title on a tile stands on the tile, not the page).
// A filled widget's blend with what lies behind it along its edge is not
// ink. The ink is invalid when nothing differs from the surface; nothing at
// all for an empty region.
struct Seen {
    QColor ink;
    QColor surface;
};
std::optional<Seen> measure(const QImage& image, const QRegion& region, const QRect& rect,
                            qreal scale);

} // namespace PixelMeasure
