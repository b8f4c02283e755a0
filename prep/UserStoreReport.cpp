// The user's store: the answer log grouped for the study report. Both
// queries read a covering index, so a year of answers groups without sorting.
#include "prep/UserStore.h"

#include "bank/SqlConnection.h"

QList<DayTally> UserStore::answersByDay(const QString& subject)
{
    QMutexLocker lock(&m_mutex);
    QList<DayTally> result;
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select answeredDay, count(*), sum(verdict = 'right'),"
                       " sum(verdict <> 'unmarked') from answerLog where subject = ?"
                       " group by answeredDay order by answeredDay"),
        {subject});
    while (rows && rows->next()) {
        const QDate day = QDate::fromString(rows->stringForColumnIndex(0), Qt::ISODate);
        if (day.isValid())
            result.append({day, int(rows->integerForColumnIndex(1)),
                           int(rows->integerForColumnIndex(2)),
                           int(rows->integerForColumnIndex(3))});
    }
    return result;
}

QList<QuestionTally> UserStore::answersByQuestion(const QString& subject, const QDate& day)
{
    QMutexLocker lock(&m_mutex);
    QList<QuestionTally> result;
    const QString dayText = day.toString(Qt::ISODate);
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select questionId, count(*), sum(verdict = 'right'),"
                       " sum(verdict <> 'unmarked'), min(answeredDay) < ?, max(answeredDay) >= ?"
                       " from answerLog where subject = ? group by questionId"),
        {dayText, dayText, subject});
    while (rows && rows->next()) {
        result.append({rows->stringForColumnIndex(0), int(rows->integerForColumnIndex(1)),
                       int(rows->integerForColumnIndex(2)), int(rows->integerForColumnIndex(3)),
                       rows->integerForColumnIndex(4) != 0, rows->integerForColumnIndex(5) != 0});
    }
    return result;
}
