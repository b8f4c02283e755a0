/*
 * Turns an optional exam date and today into the countdown line: empty when either date is missing
 * or invalid, or the exam is past.
 */
#include "prep/ExamCountdown.h"

namespace ExamCountdown {

QString daysLeft(const std::optional<QDate>& examDay, const QDate& today)
{
    if (!examDay || !examDay->isValid() || !today.isValid())
        return {};
    const qint64 days = today.daysTo(*examDay);
    if (days < 0)
        return {};
    if (days == 0)
        return QStringLiteral("今天考试，加油！");
    return QStringLiteral("距考试还有%1天").arg(days);
}

QString invitation()
{
    return QStringLiteral("还没有设置考试日期，设置后倒数备考的日子");
}

} // namespace ExamCountdown
