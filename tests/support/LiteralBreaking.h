#pragma once

#include <QString>
#include <QStringList>

class DSURLView;

// The line-breaking rule of question texts as written: every prefix measured
// in turn, the word flag kept character by character. It shares with the
// application the punctuation rule and the guard for a line narrower than one
// character. The reference the fast breaking is held to, in tests and benchmarks.
QStringList literalBreak(DSURLView& view, qreal width, const QString& source);
