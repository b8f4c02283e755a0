#pragma once

#include <QString>

// Writes a report file (signal and backtrace) into a folder when the process
// crashes, then lets the crash take its course. Installing never fails the launch.
namespace CrashReporter {

void install(const QString& folder);

} // namespace CrashReporter
