#pragma once

#include "prep/ReviewRecords.h"
#include "prep/UserStore.h"
#include "records/Question.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <optional>

// The spaced review of mistakes (错题复习), kept in the user's store. A question
// answered wrong enters the schedule; every later marked answer to it, in a
// review or anywhere else, moves it by FSRS (wrong = Again, right = Good).
// Three right answers in a row master it (已掌握) and take it out; a wrong
// answer brings it back with the memory it had.
namespace ReviewSchedule {

constexpr int kRightToMaster = 3;

// The card after an answer; nothing while the question is not in the schedule.
// Answers no rule marks leave the card as it is.
std::optional<ReviewCard> next(const std::optional<ReviewCard>& card, const AnswerRecord& answer);

// Logs the answers and moves their cards, in one transaction.
Result<> record(UserStore& store, const QList<AnswerRecord>& answers);

// The subject's questions due on or before day, earliest first.
QStringList due(UserStore& store, const QString& subject, const QDate& day);

// The questions of ids the bank handed back (found); the ids it no longer
// holds leave the schedule.
Result<> dropMissing(UserStore& store, const QString& subject, const QStringList& ids,
                     const QList<QuestionPtr>& found);

} // namespace ReviewSchedule
