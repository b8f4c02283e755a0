#pragma once

#include <QString>

class QWidget;

namespace Screenshot {

// Saves the window, drawn as it is now, as name in ORVANE_SCREENSHOT_DIR;
// nothing when that is not set.
void save(QWidget* window, const QString& name);

} // namespace Screenshot
