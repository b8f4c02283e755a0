/*
 * Checks how ExamCountdown::daysLeft turns an exam date and today's date into the countdown line.
 * A missing, invalid or past date gives an empty string. The PrepClock source can be swapped for a
 * fixed time and then put back.
 */
#include "prep/ExamCountdown.h"
#include "prep/PrepClock.h"

#include <gtest/gtest.h>

namespace {

TEST(ExamCountdownTest, DaysLeftAcrossTheExamDay)
{
    const QDate exam(2027, 3, 1);
    struct Case {
        QDate today;
        QString expected;
    };
    // Worked example for the first case: 13 to 31 December is 18 days, plus 31 in January and 28
    // in February, gives 77 days to the end of February, and one more reaches 1 March, so 78.
    const Case cases[] = {
        {QDate(2026, 12, 13), QStringLiteral("距考试还有78天")},
        {QDate(2027, 2, 28), QStringLiteral("距考试还有1天")}, // across the month end
        {QDate(2027, 3, 1), QStringLiteral("今天考试，加油！")},
        {QDate(2027, 3, 2), QString()},
        {QDate(2028, 1, 1), QString()},
        {QDate(2024, 3, 1), QStringLiteral("距考试还有1095天")}, // across 29 February
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExamCountdown::daysLeft(exam, c.today), c.expected)
            << c.today.toString(Qt::ISODate).toStdString();
}

TEST(ExamCountdownTest, NoDateShowsNothingAndTheInvitationIsALine)
{
    EXPECT_EQ(ExamCountdown::daysLeft(std::nullopt, QDate(2026, 12, 13)), QString());
    EXPECT_EQ(ExamCountdown::daysLeft(QDate(), QDate(2026, 12, 13)), QString());
    EXPECT_FALSE(ExamCountdown::invitation().isEmpty());
}

TEST(ExamCountdownTest, TheClockCanBeSetAndRestored)
{
    const QDateTime fixed(QDate(2027, 2, 28), QTime(23, 59, 30));
    // At 23:59:30 on 28 February, today() is still the 28th, so the exam is one day off.
    PrepClock::setSource([fixed] { return fixed; });
    EXPECT_EQ(PrepClock::now(), fixed);
    EXPECT_EQ(ExamCountdown::daysLeft(QDate(2027, 3, 1), PrepClock::today()),
              QStringLiteral("距考试还有1天"));
    // An empty source returns PrepClock to the system time, which the next line allows 5 seconds
    // to match.
    PrepClock::setSource({});
    EXPECT_LE(qAbs(PrepClock::now().secsTo(QDateTime::currentDateTime())), 5);
}

} // namespace
