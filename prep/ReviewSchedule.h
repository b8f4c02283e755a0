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
// review or anywhere else, moves it by FSRS (wrong = Again, right = Good),
// with FSRS-5's short-term steps: a mistake comes back the same day, after
// Fsrs::kStepMinutes, then follows the long-term schedule.
// Three right answers in a row master it (已掌握) and take it out; a wrong
// answer brings it back with the memory it had.
namespace ReviewSchedule {

constexpr int kRightToMaster = 3;

// The card after an answer; nothing while the question is not in the schedule.
// Answers no rule marks leave the card as it is.
std::optional<ReviewCard> next(const std::optional<ReviewCard>& card, const AnswerRecord& answer);

// Logs the answers and moves their cards, in one transaction.
Result<> record(UserStore& store, const QList<AnswerRecord>& answers);

// The subject's questions due on or before day, earliest first; a mistake on
// a short-term step is due the day it was made.
QStringList due(UserStore& store, const QString& subject, const QDate& day);
// Those due at now: a question on a short-term step only once its minutes have passed.
QStringList dueNow(UserStore& store, const QString& subject, const QDateTime& now);

// The questions of ids the bank handed back (found); the ids it no longer
// holds leave the schedule.
Result<> dropMissing(UserStore& store, const QString& subject, const QStringList& ids,
                     const QList<QuestionPtr>& found);

} // namespace ReviewSchedule
