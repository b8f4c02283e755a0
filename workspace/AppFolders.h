#pragma once

#include <QString>

// The application's documents and caches folders and its preferences file.
// Setting ORVANE_HOME puts all of them under that one folder, so that tests
// and the demo never touch a real user's files.
namespace AppFolders {

inline constexpr char kHomeVariable[] = "ORVANE_HOME";

QString documents();
QString caches();
QString preferencesFile();
// Where crash reports are written.
QString crashReports();

} // namespace AppFolders
