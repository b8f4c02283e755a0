/*
 * Builds the fixture shared by the report tests. It makes a bank with one root chapter over two
 * chapters, and groups whose ten questions split 4 and 6 between them. It writes an eight-answer
 * log through ReviewSchedule, so review cards move as they do in practice. It also fixes the
 * moment the log ends on.
 */
#include "tests/prep/StudyLogFixture.h"

#include "prep/ReviewSchedule.h"
#include "tests/support/TestBank.h"

#include <gtest/gtest.h>

namespace StudyLogFixture {

BankContent bank()
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础"))
        .chapter(2, QStringLiteral("阴阳"), 1)
        .chapter(3, QStringLiteral("五行"), 1)
        .group(20, 2, 1)
        .group(30, 3, 1);
    // Questions 1–4 go to group 20 and 5–10 to group 30, which gives the chapter totals of 4 and 6
    // that the report tests expect.
    for (int id = 1; id <= 10; ++id)
        bank.question(id, id <= 4 ? 20 : 30, QStringLiteral("题%1").arg(id));
    return bank.content;
}

void writeLog(UserStore& store, const QString& subject)
{
    using Verdict = AnswerRecord::Verdict;
    const auto at = [](int day, int hour) {
        return QDateTime(QDate(2026, 12, day), QTime(hour, 0));
    };
    const auto answer = [&](int day, int hour, int question, Verdict verdict) {
        return AnswerRecord{at(day, hour), subject, QString::number(question), QStringLiteral("A"),
                            verdict};
    };
    // The 12-13 answers at 08:00 fall before now() at 09:30, so they count as today's. The
    // NotMarked answer on 12-12 is answered but neither right nor wrong.
    const QList<AnswerRecord> log{
        answer(1, 10, 1, Verdict::Right),    answer(1, 10, 2, Verdict::Wrong),
        answer(10, 10, 1, Verdict::Right),   answer(11, 10, 5, Verdict::Right),
        answer(11, 10, 999, Verdict::Wrong), answer(12, 10, 6, Verdict::NotMarked),
        answer(13, 8, 1, Verdict::Wrong),    answer(13, 8, 7, Verdict::Right),
    };
    // A fatal assertion in a void helper returns only from this function, so callers carry on
    // after a failed record.
    ASSERT_TRUE(ReviewSchedule::record(store, log));
}

QDateTime now()
{
    return QDateTime(QDate(2026, 12, 13), QTime(9, 30));
}

} // namespace StudyLogFixture
