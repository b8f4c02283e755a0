#pragma once

#include <QString>

// Numbers and flags from the bank and the settings file are kept as decimal
// text. This is the one conversion used where arithmetic is needed: leading
// white space and a sign are accepted, digits are read up to the first
// non-digit, and text that does not start with a number reads as 0.
qint64 integerValue(const QString& text);

// A number read from a JSON document as the decimal text kept for it: a
// whole number within double's exact integers (below 2^53) in plain digits,
// any other number in the shortest form that reads back as the same double.
QString decimalText(double number);
