#pragma once

#include "records/Question.h"

#include <QString>

// The bank's userStatus column: "0" (or nothing) not done, "1" wrong, "2"
// right. Publishers' banks hold it as text or as a number, so it is read by
// its integer value, in C++ and in SQL alike. Every read and write of the
// column goes through here.
namespace UserStatus {

// The state of a stored value; anything but 1 and 2 is not done.
AnswerCardState stateOf(const QString& stored);

// The value stored for a verdict.
QString textFor(bool right);

// SQL conditions on the column (a table alias included, "c.userStatus").
QString isWrong(const QString& column);
QString isDone(const QString& column);
// Done is wrong or right; not marked is anything else, NULL included.
QString isNotMarked(const QString& column);

} // namespace UserStatus
