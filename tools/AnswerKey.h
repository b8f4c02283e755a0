#pragma once

#include <QString>

// What a question's key must be for a candidate to be able to answer it
// right. The spreadsheet import refuses rows by these rules and the source
// check reports them; each fault is said in plain Chinese, empty when none.
namespace AnswerKey {

// Types whose questions have one right option: A1, A2, A3 and B1, and the
// other types the question view shows with a single tick.
bool isSingleChoice(const QString& typeId);

// A choice key names existing options by letter, in option order, once each,
// separated as the marking rule reads them ("A,C", "A C", "A||C").
QString choiceFault(const QString& key, int optionCount, bool singleChoice,
                    const QString& typeName);

// The blanks of a fill-in text: runs of underscores, half or full width.
int blankCount(const QString& text);

// A fill-in key has one part per blank, separated by "‖".
QString blankFault(const QString& text, const QString& key);

// A key as people type it into a spreadsheet ("AC", "a、c", "C，A") in the
// bank's form ("A,C"); a null text and the fault when it is not letters.
QString choicesFromCell(const QString& cell, QString* fault);

// A fill-in key typed with "|" between the blanks, in the bank's form.
QString blanksFromCell(const QString& cell);

} // namespace AnswerKey
