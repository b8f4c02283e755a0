#pragma once

#include <QStringList>

class QWidget;

// What a screen reader meets on a window, read in-process through Qt's
// accessibility interfaces (what the AT-SPI bridge hands on).
namespace AccessibleSweep {

// Every visible button, tab, option, switch, row and field of the window
// without a name, or whose role is not its kind's, one line each.
QStringList faults(QWidget* window);

} // namespace AccessibleSweep
