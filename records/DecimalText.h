#pragma once

#include <QString>

// Numbers and flags from the bank and the settings file are kept as decimal
// text. This is the one conversion used where arithmetic is needed: leading
// white space and a sign are accepted, digits are read up to the first
// non-digit, and text that does not start with a number reads as 0.
qint64 integerValue(const QString& text);
