#include "tests/support/PixelMeasure.h"

#include "tests/support/ContrastSweep.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Colours closer than this are one colour to the eye.
constexpr double kSame = 1.1;
// Pixels (at one pixel a point) a colour needs to count as ink, not a stray edge.
constexpr int kMinimumInk = 3;
// A colour holding this share of a widget's pixels is one of its surfaces.
constexpr double kSurfaceShare = 0.05;
// Pixels from a fill's edge within which its blend with what lies behind it runs.
constexpr int kEdgeReach = 2;

// Calls visit with each image pixel of a region of window points.
void forEachPixel(const QImage& image, const QRegion& region, qreal scale,
                  const std::function<void(QPoint)>& visit)
{
    for (const QRect& rect : region) {
        const QRect pixels(
            QPoint(int(rect.left() * scale), int(rect.top() * scale)),
            QPoint(int((rect.right() + 1) * scale) - 1, int((rect.bottom() + 1) * scale) - 1));
        const QRect inside = pixels & image.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                visit(QPoint(x, y));
        }
    }
}

QRgb opaque(const QImage& image, QPoint pixel)
{
    return image.pixel(pixel) | 0xFF000000u;
}

// Colours counted.
class Histogram {
public:
    void add(QRgb colour) { ++m_counts[colour]; }
    bool isEmpty() const { return m_counts.isEmpty(); }
    qsizetype total() const
    {
        qsizetype sum = 0;
        for (const qsizetype count : m_counts)
            sum += count;
        return sum;
    }
    QColor commonest() const
    {
        QRgb best = 0;
        qsizetype most = 0;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                best = it.key();
            }
        }
        return most > 0 ? QColor(best) : QColor();
    }
    // The colours holding at least a share of all that was counted.
    QList<QRgb> atLeast(double share) const
    {
        const double least = share * double(total());
        QList<QRgb> colours;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) {
            if (double(it.value()) >= least)
                colours.append(it.key());
        }
        return colours;
    }
    // The colour counted at least `least` times that stands out most from
    // surface (antialiasing only blends ink towards it, so this is the
    // text's or the shape's own colour), and is not what lies behind.
    QColor strongest(const QColor& surface, const QColor& behind, qsizetype least) const
    {
        QColor best;
        double strongest = kSame;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) {
            const QColor colour(it.key());
            const double ratio = ContrastSweep::contrast(colour, surface);
            const bool seenThrough =
                behind.isValid() && ContrastSweep::contrast(colour, behind) < kSame;
            if (it.value() >= least && ratio >= strongest && !seenThrough) {
                strongest = ratio;
                best = colour;
            }
        }
        return best;
    }

private:
    QHash<QRgb, qsizetype> m_counts;
};

// Whether a pixel lies within reach of a colour like behind: where a fill's
// edge blends with what lies behind it.
bool nearBehind(const QImage& image, QPoint pixel, const QColor& behind)
{
    for (int dy = -kEdgeReach; dy <= kEdgeReach; ++dy) {
        for (int dx = -kEdgeReach; dx <= kEdgeReach; ++dx) {
            const QPoint at = pixel + QPoint(dx, dy);
            if (image.rect().contains(at) &&
                ContrastSweep::contrast(QColor(opaque(image, at)), behind) < kSame)
                return true;
        }
    }
    return false;
}

// What the ink stands on where it is drawn: of the widget's surfaces, the
// one met most often two pixels from the ink's own pixels. A title on a
// tile stands on the tile, not on the page around it.
QColor localSurface(const QImage& image, const QRegion& region, qreal scale, const QColor& ink,
                    const QList<QRgb>& surfaces)
{
    Histogram near;
    const QRgb own = ink.rgb() | 0xFF000000u;
    forEachPixel(image, region, scale, [&](QPoint pixel) {
        if (opaque(image, pixel) != own)
            return;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint at = pixel + QPoint(dx, dy);
                if ((std::abs(dx) == 2 || std::abs(dy) == 2) && image.rect().contains(at) &&
                    surfaces.contains(opaque(image, at)) && opaque(image, at) != own)
                    near.add(opaque(image, at));
            }
        }
    });
    return near.commonest();
}

} // namespace

namespace PixelMeasure {

// A rectangle less its four corners.
QRegion withoutCorners(const QRect& rect, int reach)
{
    const QSize corner(std::min(reach, rect.width() / 4), std::min(reach, rect.height() / 4));
    QRegion region(rect);
    region -= QRect(rect.topLeft(), corner);
    region -= QRect(QPoint(rect.right() - corner.width() + 1, rect.top()), corner);
    region -= QRect(QPoint(rect.left(), rect.bottom() - corner.height() + 1), corner);
    region -= QRect(rect.bottomRight() - QPoint(corner.width() - 1, corner.height() - 1), corner);
    return region;
}

// The commonest colour of the band between two rectangles, corners left out.
QColor bandColour(const QImage& image, const QRect& outer, const QRect& inner, qreal scale)
{
    Histogram band;
    forEachPixel(image, withoutCorners(outer, 2 * kCorner) - QRegion(inner), scale,
                 [&](QPoint pixel) { band.add(opaque(image, pixel)); });
    return band.commonest();
}

// The ink and what it stands on in a region of the window.
std::optional<Seen> measure(const QImage& image, const QRegion& region, const QRect& rect,
                            qreal scale)
{
    Histogram all;
    forEachPixel(image, region, scale, [&](QPoint pixel) { all.add(opaque(image, pixel)); });
    if (all.isEmpty())
        return std::nullopt;
    const QColor commonest = all.commonest();
    const QColor behind =
        bandColour(image, rect.adjusted(-3, -3, 3, 3), rect.adjusted(-1, -1, 1, 1), scale);
    // A widget with a fill of its own (a tile, a filled button) blends with
    // what lies behind it along its edge: that blend is not ink.
    const bool filled = behind.isValid() && ContrastSweep::contrast(commonest, behind) >= kSame;
    Histogram inked;
    forEachPixel(image, region, scale, [&](QPoint pixel) {
        if (!filled || !nearBehind(image, pixel, behind))
            inked.add(opaque(image, pixel));
    });
    const QColor ink = inked.strongest(commonest, filled ? behind : QColor(),
                                       qsizetype(std::ceil(kMinimumInk * scale * scale)));
    if (!ink.isValid())
        return Seen{QColor(), commonest};
    const QColor local = localSurface(image, region, scale, ink, all.atLeast(kSurfaceShare));
    return Seen{ink, local.isValid() ? local : commonest};
}

} // namespace PixelMeasure
