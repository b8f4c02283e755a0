#pragma once

#include <QString>

// Creates the file when missing and makes it readable and writable by its
// owner only; false when either fails. SQLite gives its journal files the
// database file's mode, so this covers them too.
bool makeOwnerOnly(const QString& path);
