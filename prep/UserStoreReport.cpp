// The user's store: the answer log grouped for the study report. Both
// queries read a covering index, so a year of answers groups without sorting.
#include "prep/UserStore.h"

#include "bank/SqlConnection.h"

#include <QHash>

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
    // The day's few answers apart, counted here: a min and a max over every
    // row would cost the grouping of the whole log half as much again, and a
    // group by here would make SQLite walk the log in question order.
    QHash<QString, int> onDay;
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select questionId from answerLog where subject = ? and answeredDay >= ?"),
        {subject, day.toString(Qt::ISODate)});
    while (rows && rows->next())
        ++onDay[rows->stringForColumnIndex(0)];
    rows = m_db->executeQuery(
        QStringLiteral("select questionId, count(*), sum(verdict = 'right'),"
                       " sum(verdict <> 'unmarked') from answerLog where subject = ?"
                       " group by questionId"),
        {subject});
    QList<QuestionTally> result;
    while (rows && rows->next()) {
        QuestionTally tally{rows->stringForColumnIndex(0), int(rows->integerForColumnIndex(1)),
                            int(rows->integerForColumnIndex(2)),
                            int(rows->integerForColumnIndex(3))};
        const int answeredOnDay = onDay.value(tally.questionId);
        tally.answeredBefore = tally.answered > answeredOnDay;
        tally.answeredOnDay = answeredOnDay > 0;
        result.append(tally);
    }
    return result;
}
