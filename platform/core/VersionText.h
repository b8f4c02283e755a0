#pragma once

#include <QString>

// Versions of builds and banks as the catalogue service publishes them:
// digits and dots ("1", "2.10.3"), at most 20 characters, compared number by
// number however many digits each has. Anything else is no version: never
// newer, never older.
namespace VersionText {

constexpr qsizetype kMaxLength = 20;

bool isValid(const QString& version);
// True when a is a later version than b ("1.10" than "1.9"; "1.0" equals "1");
// false when either is not a version.
bool isNewer(const QString& a, const QString& b);

} // namespace VersionText
