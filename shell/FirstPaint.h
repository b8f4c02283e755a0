#pragma once

class QWidget;

// Start-up measuring: the application quits right after the window's first
// paint has been delivered.
namespace FirstPaint {

void quitAfter(QWidget* window);

} // namespace FirstPaint
