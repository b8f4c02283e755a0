#pragma once

#include <QString>

// The application's documents and caches folders and its preferences file.
// Setting ORVANE_HOME puts all of them under that one folder, so that tests
// and the demo never touch a real user's files.
namespace AppFolders {

inline constexpr char kHomeVariable[] = "ORVANE_HOME";

// The folder the application's own files live under (ORVANE_HOME when set):
// the documents folder is in it, and the lock of the running instance.
QString data();
QString documents();
QString caches();
QString preferencesFile();
// Where crash reports are written.
QString crashReports();

// Folders and files made from now on are owner-only (0700, 0600) whatever
// umask the process inherited. Call first thing at start.
void makeNewFilesPrivate();
// Keeps a candidate's files to their owner: makeNewFilesPrivate, and what
// earlier runs left open to others in the application's folders is
// tightened. Call once at start, before anything is written.
void makePrivate();

} // namespace AppFolders
