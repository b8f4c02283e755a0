/*
 * Moves review cards by answers and passes schedule queries on to the user's store. next is the
 * pure step, handed to the store's recordAnswers as the rule for moving cards; due and dueNow only
 * pick the day or moment for the store's query; dropMissing prunes cards whose questions the bank
 * no longer returns.
 */
#include "prep/ReviewSchedule.h"

#include <QSet>

namespace ReviewSchedule {

std::optional<ReviewCard> next(const std::optional<ReviewCard>& card, const AnswerRecord& answer)
{
    if (answer.verdict == AnswerRecord::Verdict::NotMarked)
        return card;
    const bool right = answer.verdict == AnswerRecord::Verdict::Right;
    // Only a wrong answer opens a card, so a right answer to a question without one leaves it out
    // of the schedule.
    if (!card && right)
        return std::nullopt;
    // A first wrong answer starts from a fresh card: default FSRS memory, no streak, not mastered.
    ReviewCard moved = card.value_or(ReviewCard{answer.subject, answer.questionId, {}, 0, false});
    moved.memory = Fsrs::reviewWithSteps(moved.memory, Fsrs::ratingOf(right), answer.answeredAt);
    if (right) {
        ++moved.rightStreak;
        // Mastery sticks while answers stay right; e.g. a streak of 2 plus one right answer gives
        // 3, which reaches kRightToMaster.
        moved.mastered = moved.mastered || moved.rightStreak >= kRightToMaster;
    } else {
        moved.rightStreak = 0;
        moved.mastered = false;
    }
    return moved;
}

Result<> record(UserStore& store, const QList<AnswerRecord>& answers)
{
    return store.recordAnswers(answers, &next);
}

QStringList due(UserStore& store, const QString& subject, const QDate& day)
{
    return store.dueQuestionIds(subject, day);
}

QStringList dueNow(UserStore& store, const QString& subject, const QDateTime& now)
{
    return store.dueQuestionIds(subject, now.toLocalTime().date(), now);
}

Result<> dropMissing(UserStore& store, const QString& subject, const QStringList& ids,
                     const QList<QuestionPtr>& found)
{
    QSet<QString> held;
    for (const QuestionPtr& question : found)
        held.insert(question->medicalId);
    QStringList missing;
    for (const QString& id : ids) {
        if (!held.contains(id))
            missing.append(id);
    }
    if (missing.isEmpty())
        return {};
    return store.removeReviewCards(subject, missing);
}

} // namespace ReviewSchedule
