/*
 * Derives a paper's used and remaining seconds from its start and limit at whatever moment is
 * passed in, formats seconds as mm:ss and finds which notice threshold a step crossed.
 */
#include "prep/ExamTimer.h"

#include <algorithm>

ExamTimer::ExamTimer(const QDateTime& started, int limitSeconds)
    : m_started(started), m_limit(std::max(0, limitSeconds))
{
}

int ExamTimer::used(const QDateTime& now) const
{
    // A clock read before the start gives 0, and one past the end gives the limit, e.g. 200 s into
    // a 180 s limit gives 180.
    return int(std::clamp<qint64>(m_started.secsTo(now), 0, m_limit));
}

int ExamTimer::remaining(const QDateTime& now) const
{
    return m_limit - used(now);
}

bool ExamTimer::takeHandIn()
{
    if (m_handedIn)
        return false;
    m_handedIn = true;
    return true;
}

QString ExamTimer::text(int seconds)
{
    const int clamped = std::max(0, seconds);
    return QStringLiteral("%1:%2")
        .arg(clamped / 60, 2, 10, QLatin1Char('0'))
        .arg(clamped % 60, 2, 10, QLatin1Char('0'));
}

std::optional<int> ExamTimer::noticePassed(int before, int after)
{
    for (const int minutes : {5, 15}) {
        if (before > minutes * 60 && after <= minutes * 60)
            return minutes;
    }
    return std::nullopt;
}
