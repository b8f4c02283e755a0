// The user's store: the 全真模考 paper under way.
#include "prep/UserStore.h"

#include "bank/SqlConnection.h"

#include <algorithm>

namespace {

// A null text binds as NULL; a column that takes none gets the empty text.
QString notNull(const QString& text)
{
    // Only a null QString becomes the empty literal. Any other text passes through unchanged,
    // empty or not, so unitId, unitName, paperId and paperName are never bound as NULL.
    return text.isNull() ? QStringLiteral("") : text;
}

// A null text binds as NULL: no answer stays apart from an emptied one.
SqlValue answerValue(const std::optional<QString>& answer)
{
    // There are three cases. A disengaged optional gives a null QString, which binds as NULL. An
    // engaged optional holding a null QString becomes the empty literal. Any other answer passes
    // through. openPaper reads NULL back as nullopt and '' as an engaged empty answer, so an
    // unanswered question stays distinct from a cleared one.
    return answer ? (answer->isNull() ? QStringLiteral("") : *answer) : QString();
}

} // namespace

// Returns nullopt when the openPaper query fails or finds no row for the subject. A failing
// question query instead yields a paper with no questions. Both reads run under one lock, so none
// of this class's writers can run between them.
std::optional<OpenPaper> UserStore::openPaper(const QString& subject)
{
    QMutexLocker lock(&m_mutex);
    OpenPaper paper;
    {
        std::optional<ResultSet> rows = m_db->executeQuery(
            QStringLiteral("select started, timeLimit, passPercent, position, unitId, unitName,"
                           " paperId, paperName, passScore from openPaper where subject = ?"),
            {subject});
        if (!rows || !rows->next())
            return std::nullopt;
        paper.subject = subject;
        // startPaper stores this as UTC ISO text with milliseconds. Text that does not parse gives
        // an invalid QDateTime rather than failing the load.
        paper.started = QDateTime::fromString(rows->stringForColumn(QStringLiteral("started")),
                                              Qt::ISODateWithMs);
        // Parses as 64-bit and clamps before narrowing, so huge stored numbers cannot overflow
        // int. Non-numeric text parses as 0 and is then clamped. For example, a stored passPercent
        // of 250 reads back as kMostPassPercent.
        const auto stored = [&rows](const QString& column, int least, int most) {
            return int(std::clamp<qint64>(rows->stringForColumn(column).toLongLong(), least, most));
        };
        paper.timeLimit =
            stored(QStringLiteral("timeLimit"), 0, ExamRoomSettings::kMostMinutes * 60);
        paper.passPercent =
            stored(QStringLiteral("passPercent"), ExamRoomSettings::kLeastPassPercent,
                   ExamRoomSettings::kMostPassPercent);
        paper.position = stored(QStringLiteral("position"), 0, kMostStoredNumber);
        paper.unitId = rows->stringForColumn(QStringLiteral("unitId"));
        paper.unitName = rows->stringForColumn(QStringLiteral("unitName"));
        paper.paperId = rows->stringForColumn(QStringLiteral("paperId"));
        paper.paperName = rows->stringForColumn(QStringLiteral("paperName"));
        // -1 is the lowest value kept, matching startPaper, which never writes less than -1.
        paper.passScore = stored(QStringLiteral("passScore"), -1, kMostStoredNumber);
    }
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select questionId, answer, flagged from openPaperQuestion"
                       " where subject = ? order by position"),
        {subject});
    // Ordering by position gives questionIds, answers and flagged one shared index per question,
    // matching startPaper's use of the loop index as position.
    while (rows && rows->next()) {
        paper.questionIds.append(rows->stringForColumn(QStringLiteral("questionId")));
        paper.answers.append(
            rows->columnIsNull(QStringLiteral("answer"))
                ? std::nullopt
                : std::optional<QString>(rows->stringForColumn(QStringLiteral("answer"))));
        paper.flagged.append(rows->stringForColumn(QStringLiteral("flagged")).toInt() != 0);
    }
    // Keeps position within the loaded questions. With 5 questions a stored 9 becomes 4. With none
    // it becomes 0, because the max stops size - 1 from reaching -1.
    paper.position =
        std::min(paper.position, int(std::max<qsizetype>(paper.questionIds.size() - 1, 0)));
    return paper;
}

// Deletes and reinserts the subject's openPaper row, then inserts one openPaperQuestion row per
// question, all inside one inTransaction call. The first failing statement makes the lambda return
// false.
Result<> UserStore::startPaper(const OpenPaper& paper)
{
    QMutexLocker lock(&m_mutex);
    const bool written = inTransaction([&] {
        if (!m_db->executeUpdate(QStringLiteral("delete from openPaper where subject = ?"),
                                 {paper.subject}) ||
            !m_db->executeUpdate(
                QStringLiteral("insert into openPaper (subject, started, timeLimit, passPercent,"
                               " position, unitId, unitName, paperId, paperName, passScore)"
                               " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {paper.subject, paper.started.toUTC().toString(Qt::ISODateWithMs),
                 qint64(paper.timeLimit), qint64(paper.passPercent), qint64(paper.position),
                 notNull(paper.unitId), notNull(paper.unitName), notNull(paper.paperId),
                 notNull(paper.paperName), qint64(std::max(paper.passScore, -1))}))
            return false;
        // answers and flagged may be shorter than questionIds. QList::value returns a default for
        // a missing index, so such a question is stored with a NULL answer and flag 0.
        for (qsizetype i = 0; i < paper.questionIds.size(); ++i) {
            if (!m_db->executeUpdate(
                    QStringLiteral("insert into openPaperQuestion (subject, position,"
                                   " questionId, answer, flagged) values (?, ?, ?, ?, ?)"),
                    {paper.subject, qint64(i), paper.questionIds.at(i),
                     answerValue(paper.answers.value(i)), qint64(paper.flagged.value(i) ? 1 : 0)}))
                return false;
        }
        return true;
    });
    return saved(written, QStringLiteral("试卷没有保存：离开考场后将无法继续这份试卷"));
}

// Each pair is a position and its answer, bound through answerValue. All updates share one
// transaction, and the loop stops at the first failure.
Result<> UserStore::saveAnswers(const QString& subject,
                                const QList<std::pair<int, std::optional<QString>>>& answers)
{
    QMutexLocker lock(&m_mutex);
    const bool written = inTransaction([&] {
        for (const auto& [position, answer] : answers) {
            if (!m_db->executeUpdate(QStringLiteral("update openPaperQuestion set answer = ?"
                                                    " where subject = ? and position = ?"),
                                     {answerValue(answer), subject, qint64(position)}))
                return false;
        }
        return true;
    });
    return saved(written, QStringLiteral("答案没有保存：离开考场后将无法找回"));
}

Result<> UserStore::saveFlag(const QString& subject, int position, bool flagged)
{
    QMutexLocker lock(&m_mutex);
    const bool written = inTransaction([&] {
        return m_db->executeUpdate(QStringLiteral("update openPaperQuestion set flagged = ?"
                                                  " where subject = ? and position = ?"),
                                   {qint64(flagged ? 1 : 0), subject, qint64(position)});
    });
    return saved(written, QStringLiteral("标记没有保存：离开考场后将无法找回"));
}

// The value is not checked here. openPaper clamps the stored position to the last question on the
// next load.
Result<> UserStore::savePosition(const QString& subject, int position)
{
    QMutexLocker lock(&m_mutex);
    const bool written = inTransaction([&] {
        return m_db->executeUpdate(
            QStringLiteral("update openPaper set position = ? where subject = ?"),
            {qint64(position), subject});
    });
    return saved(written, QStringLiteral("答到第几题没有保存，下次将从第1题继续"));
}
