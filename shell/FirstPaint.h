#pragma once

// Start-up measuring: the application quits right after the first paint pass
// of its first window. Install before the window is shown.
namespace FirstPaint {

void quitAfterFirstPaint();

} // namespace FirstPaint
