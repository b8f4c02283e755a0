/*
 * Writes a widget's current drawing into the folder ORVANE_SCREENSHOT_DIR names, after pending
 * events have run so the picture is up to date.
 */
#include "tests/support/Screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace Screenshot {

void save(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (folder.isEmpty() || !window)
        return;
    QCoreApplication::processEvents();
    window->grab().save(QDir(folder).filePath(name));
}

} // namespace Screenshot
