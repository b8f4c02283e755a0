// The user's store: the 全真模考 paper under way.
#include "prep/UserStore.h"

#include "bank/SqlConnection.h"
#include "prep/SyncedRecords.h"

#include <algorithm>

namespace {

// A null text binds as NULL; a column that takes none gets the empty text.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// A null text binds as NULL: no answer stays apart from an emptied one.
SqlValue answerValue(const std::optional<QString>& answer)
{
    return answer ? (answer->isNull() ? QStringLiteral("") : *answer) : QString();
}

// A paper's start as the store keeps it, and knows the paper by.
QString startedText(const QDateTime& started)
{
    return started.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

std::optional<OpenPaper> UserStore::openPaper(const QString& subject)
{
    QMutexLocker lock(&m_mutex);
    return readOpenPaper(subject);
}

std::optional<OpenPaper> UserStore::readOpenPaper(const QString& subject)
{
    OpenPaper paper;
    {
        std::optional<ResultSet> rows = m_db->executeQuery(
            QStringLiteral("select started, timeLimit, passPercent, position, unitId, unitName,"
                           " paperId, paperName, passScore from openPaper where subject = ?"),
            {subject});
        if (!rows || !rows->next())
            return std::nullopt;
        paper.subject = subject;
        paper.started = QDateTime::fromString(rows->stringForColumn(QStringLiteral("started")),
                                              Qt::ISODateWithMs);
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
        paper.passScore = stored(QStringLiteral("passScore"), -1, kMostStoredNumber);
    }
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select questionId, answer, flagged from openPaperQuestion"
                       " where subject = ? order by position"),
        {subject});
    while (rows && rows->next()) {
        paper.questionIds.append(rows->stringForColumn(QStringLiteral("questionId")));
        paper.answers.append(
            rows->columnIsNull(QStringLiteral("answer"))
                ? std::nullopt
                : std::optional<QString>(rows->stringForColumn(QStringLiteral("answer"))));
        paper.flagged.append(rows->stringForColumn(QStringLiteral("flagged")).toInt() != 0);
    }
    paper.position =
        std::min(paper.position, int(std::max<qsizetype>(paper.questionIds.size() - 1, 0)));
    return paper;
}

Result<> UserStore::startPaper(const OpenPaper& paper)
{
    QMutexLocker lock(&m_mutex);
    const bool written = inTransaction([&] {
        return writeOpenPaper(paper) &&
               queueField(paper.subject, {SyncedRecords::kOpenPaperKind, paper.subject,
                                          SyncedRecords::openPaperValue(paper)});
    });
    return saved(written, QStringLiteral("试卷没有保存：离开考场后将无法继续这份试卷"));
}

bool UserStore::writeOpenPaper(const OpenPaper& paper)
{
    if (!m_db->executeUpdate(QStringLiteral("delete from openPaper where subject = ?"),
                             {paper.subject}) ||
        !m_db->executeUpdate(
            QStringLiteral("insert into openPaper (subject, started, timeLimit, passPercent,"
                           " position, unitId, unitName, paperId, paperName, passScore)"
                           " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {paper.subject, startedText(paper.started), qint64(paper.timeLimit),
             qint64(paper.passPercent), qint64(paper.position), notNull(paper.unitId),
             notNull(paper.unitName), notNull(paper.paperId), notNull(paper.paperName),
             qint64(std::max(paper.passScore, -1))}))
        return false;
    for (qsizetype i = 0; i < paper.questionIds.size(); ++i) {
        if (!m_db->executeUpdate(
                QStringLiteral("insert into openPaperQuestion (subject, position,"
                               " questionId, answer, flagged) values (?, ?, ?, ?, ?)"),
                {paper.subject, qint64(i), paper.questionIds.at(i),
                 answerValue(paper.answers.value(i)), qint64(paper.flagged.value(i) ? 1 : 0)}))
            return false;
    }
    return true;
}

Result<> UserStore::changeOpenPaper(const QString& subject, const QDateTime& started,
                                    const std::function<bool()>& change, const QString& notSaved)
{
    QMutexLocker lock(&m_mutex);
    bool replaced = false;
    const bool written = inTransaction([&] {
        // Another device may have handed the paper in, or started a new one in
        // its place: what this screen still shows is not written over that.
        std::optional<ResultSet> held = m_db->executeQuery(
            QStringLiteral("select started from openPaper where subject = ?"), {subject});
        if (!held)
            return false;
        replaced = !held->next() || held->stringForColumnIndex(0) != startedText(started);
        held->close();
        if (replaced || !change())
            return false;
        const std::optional<OpenPaper> paper = readOpenPaper(subject);
        return paper && queueField(subject, {SyncedRecords::kOpenPaperKind, subject,
                                             SyncedRecords::openPaperValue(*paper)});
    });
    if (replaced)
        return Failure{
            QStringLiteral("这份试卷已在另一台设备上交卷或换了新卷，这里的改动没有保存")};
    return saved(written, notSaved);
}

Result<> UserStore::saveAnswers(const QString& subject, const QDateTime& started,
                                const QList<std::pair<int, std::optional<QString>>>& answers)
{
    return changeOpenPaper(
        subject, started,
        [&] {
            for (const auto& [position, answer] : answers) {
                if (!m_db->executeUpdate(QStringLiteral("update openPaperQuestion set answer = ?"
                                                        " where subject = ? and position = ?"),
                                         {answerValue(answer), subject, qint64(position)}))
                    return false;
            }
            return true;
        },
        QStringLiteral("答案没有保存：离开考场后将无法找回"));
}

Result<> UserStore::saveFlag(const QString& subject, const QDateTime& started, int position,
                             bool flagged)
{
    return changeOpenPaper(
        subject, started,
        [&] {
            return m_db->executeUpdate(QStringLiteral("update openPaperQuestion set flagged = ?"
                                                      " where subject = ? and position = ?"),
                                       {qint64(flagged ? 1 : 0), subject, qint64(position)});
        },
        QStringLiteral("标记没有保存：离开考场后将无法找回"));
}

Result<> UserStore::savePosition(const QString& subject, const QDateTime& started, int position)
{
    return changeOpenPaper(
        subject, started,
        [&] {
            return m_db->executeUpdate(
                QStringLiteral("update openPaper set position = ? where subject = ?"),
                {qint64(position), subject});
        },
        QStringLiteral("答到第几题没有保存，下次将从第1题继续"));
}

bool UserStore::closeOpenPaper(const QString& subject, const QDateTime& started)
{
    std::optional<ResultSet> held = m_db->executeQuery(
        QStringLiteral("select 1 from openPaper where subject = ? and started = ?"),
        {subject, startedText(started)});
    if (!held)
        return false;
    const bool open = held->next();
    held->close();
    return !open || (closeInPlace(subject, started) &&
                     queueField(subject, {SyncedRecords::kOpenPaperKind, subject,
                                          SyncedRecords::closedPaperValue(started)}));
}

bool UserStore::closeInPlace(const QString& subject, const QDateTime& started)
{
    return m_db->executeUpdate(
               QStringLiteral("delete from openPaper where subject = ? and started = ?"),
               {subject, startedText(started)}) &&
           m_db->executeUpdate(QStringLiteral("insert or ignore into openPaperClosed"
                                              " (subject, started) values (?, ?)"),
                               {subject, startedText(started)});
}

bool UserStore::takeOpenPaper(const QString& subject, const SyncChange& change)
{
    // Another version's value, or another subject's: left alone.
    const std::optional<SyncedRecords::OpenPaperChange> taken =
        change.key == subject ? SyncedRecords::openPaperFrom(change.value, subject) : std::nullopt;
    if (!taken)
        return true;
    const std::optional<SyncStamp> stamp = heldStamp(subject, change.kind, change.key);
    const bool later = !stamp || *stamp < change.stamp;
    if (later && !stampField(subject, change))
        return false;
    // A hand-in closes its own paper, whenever it comes.
    if (!taken->paper)
        return closeInPlace(subject, taken->closes);
    const OpenPaper& incoming = *taken->paper;
    {
        std::optional<ResultSet> closed = m_db->executeQuery(
            QStringLiteral("select 1 from openPaperClosed where subject = ? and started = ?"),
            {subject, startedText(incoming.started)});
        if (!closed)
            return false;
        if (closed->next())
            return true;
    }
    const std::optional<OpenPaper> held = readOpenPaper(subject);
    if (held && startedText(held->started) == startedText(incoming.started))
        return writeOpenPaper(SyncedRecords::mergedPaper(*held, incoming, later));
    // Another paper takes this one's place only while nothing is answered on
    // this one: answers given here are never lost to a paper from elsewhere.
    const bool answeredHere = held && std::any_of(held->answers.cbegin(), held->answers.cend(),
                                                  [](const std::optional<QString>& answer) {
                                                      return answer.has_value();
                                                  });
    return !later || answeredHere || writeOpenPaper(incoming);
}
