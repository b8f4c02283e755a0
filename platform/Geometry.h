#pragma once

// Screens are laid out in points on a 320 × 568 window; content extends under
// the 20-point status bar and the 44-point navigation bar.
namespace Geometry {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 568;
inline constexpr int kStatusBarHeight = 20;
inline constexpr int kNavigationBarHeight = 44;
inline constexpr int kTopBarsHeight = kStatusBarHeight + kNavigationBarHeight;

} // namespace Geometry
