#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Fill-in-the-blank marking. The key holds one part per blank, separated by
// "‖"; a part may list alternatives separated by "/" or "或", any of which
// counts. A candidate's blanks travel in the same "‖" format.
namespace BlankMarking {

inline constexpr QChar kBlankSeparator = u'‖';

// The key's blanks; none for no key, one for an empty key.
QStringList splitBlanks(const QString& key);
// A candidate's blanks as typed into the fields, joined for storing.
QString joinBlanks(const QStringList& blanks);

// Folds full-width forms to half-width, drops every space and the
// punctuation a sentence ends with, and ignores the case of Latin letters.
QString normalised(const QString& text);

// What one blank's key accepts, normalised. A "/" between two Latin letters
// or digits belongs to the answer (a unit such as mmol/L), not a list; the
// whole part always counts too.
QStringList alternatives(const QString& keyPart);

struct BlankVerdict {
    QString key;   // the key's part as the bank gives it
    QString given; // what the candidate wrote, as typed; empty when missing
    bool right = false;
};

struct Verdict {
    QList<BlankVerdict> blanks; // one per blank of the key
    bool extraBlanks = false;   // more blanks were given than the key has
    bool right = false;         // every blank right and none extra
};

// Marks the candidate's blanks, in order, against the key's.
Verdict mark(const QString& key, const QString& given);

} // namespace BlankMarking
