#pragma once

#include <QRectF>
#include <QWidget>

#include <cmath>

// Screens are laid out in points on a 320 × 568 window; content extends under
// the 20-point status bar and the 44-point navigation bar.
namespace Geometry {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 568;
inline constexpr int kStatusBarHeight = 20;
inline constexpr int kNavigationBarHeight = 44;
inline constexpr int kTopBarsHeight = kStatusBarHeight + kNavigationBarHeight;

// Frames are computed in fractional points (half points are common) and
// rounded once, here, where a widget is placed. Edges are rounded, not the
// size, so frames that touch stay touching.
inline QRect rounded(const QRectF& frame)
{
    const int left = int(std::lround(frame.left()));
    const int top = int(std::lround(frame.top()));
    return QRect(left, top, int(std::lround(frame.right())) - left,
                 int(std::lround(frame.bottom())) - top);
}

inline void place(QWidget* widget, const QRectF& frame)
{
    widget->setGeometry(rounded(frame));
}

} // namespace Geometry
