// The user's store: the answer log and the review schedule.
#include "prep/UserStore.h"

#include "bank/SqlConnection.h"
#include "prep/AnswerWords.h"
#include "prep/SyncedRecords.h"

#include <algorithm>
#include <cmath>

namespace {

// Every stored time uses this one UTC millisecond format, which is what lets dueQuestionIds
// compare times as text.
QString timeText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Text that does not parse gives an invalid QDateTime, which stays invalid after toLocalTime.
QDateTime timeOf(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs).toLocalTime();
}

// Reals travel as text: the connection binds text and integers only.
QString realText(double value)
{
    return QString::number(value, 'g', 17);
}

// A card's stability, in days, as FSRS can work with it: a damaged or edited
// store may hold zero, a negative, a huge or no number at all.
constexpr double kLeastStability = 0.001;
constexpr double kMostStability = 1e6;

double real(const QString& text, double least, double most)
{
    const double value = text.toDouble();
    return std::isfinite(value) ? std::clamp(value, least, most) : least;
}

// Parsing as 64-bit before clamping keeps a huge stored count from overflowing int. Non-numeric
// text reads as 0 before the clamp.
int bounded(const QString& text, int least, int most)
{
    return int(std::clamp<qint64>(text.toLongLong(), least, most));
}

} // namespace

// For each answer, logs it, queues the log row for sync, then passes the card as currently stored
// to step. The card is reread for every answer inside one transaction, so two answers to the same
// question in one list step the card twice, with the second seeing the first's result.
Result<> UserStore::recordAnswers(const QList<AnswerRecord>& answers, const ReviewStep& step)
{
    QMutexLocker lock(&m_mutex);
    const bool logged = inTransaction([&] {
        for (const AnswerRecord& answer : answers) {
            // {} is a null QString, so syncKey is bound as NULL for answers recorded here.
            const std::optional<qint64> row = logAnswer(answer, {});
            if (!row ||
                !queueRecord(answer.subject, SyncedRecords::kAnswerKind,
                             QStringLiteral("answerLog"), *row, SyncedRecords::answerValue(answer)))
                return false;
            const std::optional<ReviewCard> before =
                readReviewCard(answer.subject, answer.questionId);
            // step may return nullopt to drop the card. When the result equals the card before,
            // including nullopt to nullopt, both the write and the journal entry are skipped.
            const std::optional<ReviewCard> after = step(before, answer);
            if (after == before)
                continue;
            if (!setReviewCard(answer.subject, answer.questionId, after) ||
                // Queued whether or not the subject syncs yet, as a question's
                // progress is: a card changed before the first sync is later
                // than one that sync queues from before it.
                !journalChanges(answer.subject, {{SyncedRecords::kReviewKind, answer.questionId,
                                                  SyncedRecords::reviewValue(after)}}))
                return false;
        }
        return true;
    });
    return saved(
        logged,
        QStringLiteral("%1道题的答题记录没有保存，错题复习计划也没有更新").arg(answers.size()));
}

// Takes no lock itself; recordAnswers calls it with m_mutex held. answeredDay is the local date of
// answeredAt, so an answer at 00:30 local time on a UTC+8 machine is filed under that day, even
// though its UTC text shows the previous date.
std::optional<qint64> UserStore::logAnswer(const AnswerRecord& answer, const QString& syncKey)
{
    // A null text binds as NULL: no answer stays apart from an empty one.
    const QString answerText =
        answer.answer ? (answer.answer->isNull() ? QStringLiteral("") : *answer.answer) : QString();
    if (!m_db->executeUpdate(
            QStringLiteral("insert into answerLog (answeredAt, answeredDay, subject, questionId,"
                           " answer, verdict, source, syncKey) values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {timeText(answer.answeredAt),
             answer.answeredAt.toLocalTime().date().toString(Qt::ISODate), answer.subject,
             answer.questionId, answerText, AnswerWords::verdictText(answer.verdict),
             AnswerWords::sourceText(answer.source), syncKey}))
        return std::nullopt;
    // last_insert_rowid belongs to this connection, and the held lock keeps other calls in this
    // class from inserting in between.
    std::optional<ResultSet> row = m_db->executeQuery(QStringLiteral("select last_insert_rowid()"));
    if (!row || !row->next())
        return std::nullopt;
    return row->integerForColumnIndex(0);
}

// nullopt deletes the row for the given subject and questionId. A card is written under its own
// subject and questionId, not the arguments.
bool UserStore::setReviewCard(const QString& subject, const QString& questionId,
                              const std::optional<ReviewCard>& card)
{
    return card ? writeReviewCard(*card)
                : m_db->executeUpdate(
                      QStringLiteral("delete from reviewCard where subject = ? and questionId = ?"),
                      {subject, questionId});
}

QList<AnswerRecord> UserStore::answerLog(const QString& subject)
{
    QMutexLocker lock(&m_mutex);
    QList<AnswerRecord> result;
    for (auto& [row, answer] : readAnswers(QStringLiteral("subject = ?"), {subject}))
        result.append(std::move(answer));
    return result;
}

// condition is pasted into the SQL with arg, while its values travel as bound arguments. When two
// answers share answeredAt, id breaks the tie, so the order is stable.
QList<std::pair<qint64, AnswerRecord>> UserStore::readAnswers(const QString& condition,
                                                              const SqlArguments& arguments)
{
    QList<std::pair<qint64, AnswerRecord>> result;
    // Answers from other devices join the log as they arrive: the time they
    // were given orders it.
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select id, answeredAt, subject, questionId, answer, verdict, source"
                       " from answerLog where %1 order by answeredAt, id")
            .arg(condition),
        arguments);
    while (rows && rows->next()) {
        result.append(
            {rows->integerForColumn(QStringLiteral("id")),
             {timeOf(rows->stringForColumn(QStringLiteral("answeredAt"))),
              rows->stringForColumn(QStringLiteral("subject")),
              rows->stringForColumn(QStringLiteral("questionId")),
              rows->columnIsNull(QStringLiteral("answer"))
                  ? std::nullopt
                  : std::optional<QString>(rows->stringForColumn(QStringLiteral("answer"))),
              // Words a later version may write read as the defaults.
              AnswerWords::verdictOf(rows->stringForColumn(QStringLiteral("verdict")))
                  .value_or(AnswerRecord::Verdict::NotMarked),
              AnswerWords::sourceOf(rows->stringForColumn(QStringLiteral("source")))
                  .value_or(AnswerRecord::Source::Practice)}});
    }
    return result;
}

// Locking wrapper around readReviewCard, which the transactional writers call while already
// holding m_mutex.
std::optional<ReviewCard> UserStore::reviewCard(const QString& subject, const QString& questionId)
{
    QMutexLocker lock(&m_mutex);
    return readReviewCard(subject, questionId);
}

// dueDay and day are both ISO date text, which orders as dates. Mastered cards are left out.
QList<ReviewCard> UserStore::dueCards(const QString& subject, const QDate& day)
{
    QMutexLocker lock(&m_mutex);
    return readReviewCards(QStringLiteral("subject = ? and mastered = 0 and dueDay <= ?"
                                          " order by due, questionId"),
                           {subject, day.toString(Qt::ISODate)});
}

// With a valid now, a card with scheduledDays 0 (a same-day step) is returned only once its due
// time has passed. A card scheduled days ahead counts from its dueDay onward. An invalid now drops
// the time condition and binds one argument fewer.
QStringList UserStore::dueQuestionIds(const QString& subject, const QDate& day,
                                      const QDateTime& now)
{
    QMutexLocker lock(&m_mutex);
    // Both times are UTC text of one format: they compare as text.
    const QString momentCondition =
        now.isValid() ? QStringLiteral(" and (scheduledDays > 0 or due <= ?)") : QString();
    SqlArguments arguments{subject, day.toString(Qt::ISODate)};
    if (now.isValid())
        arguments.push_back(timeText(now));
    return ids(QStringLiteral("select questionId from reviewCard where subject = ? and mastered = 0"
                              " and dueDay <= ?%1 order by due, questionId")
                   .arg(momentCondition),
               arguments);
}

// Newest review first, with questionId breaking ties.
QStringList UserStore::masteredQuestionIds(const QString& subject)
{
    QMutexLocker lock(&m_mutex);
    return ids(QStringLiteral("select questionId from reviewCard where subject = ? and mastered = 1"
                              " order by lastReview desc, questionId"),
               {subject});
}

// The subquery takes the source of the question's most recent wrong answer, latest by answeredAt
// and then id. A card whose question has no wrong answer logged gets NULL there and never matches.
// withMastered false adds the mastered = 0 filter.
QStringList UserStore::mistakesFrom(const QString& subject, AnswerRecord::Source source,
                                    bool withMastered)
{
    QMutexLocker lock(&m_mutex);
    return ids(QStringLiteral("select c.questionId from reviewCard c where c.subject = ?%1"
                              " and (select l.source from answerLog l where l.subject = c.subject"
                              " and l.questionId = c.questionId and l.verdict = 'wrong'"
                              " order by l.answeredAt desc, l.id desc limit 1) = ?"
                              " order by c.lastReview desc, c.questionId")
                   .arg(withMastered ? QString() : QStringLiteral(" and c.mastered = 0")),
               {subject, AnswerWords::sourceText(source)});
}

// Collects the first column of each row. A failed query gives an empty list.
QStringList UserStore::ids(const QString& sql, const SqlArguments& arguments)
{
    QStringList found;
    std::optional<ResultSet> rows = m_db->executeQuery(sql, arguments);
    while (rows && rows->next())
        found.append(rows->stringForColumnIndex(0));
    return found;
}

// All removals share one transaction, and the first failing delete stops the loop.
Result<> UserStore::removeReviewCards(const QString& subject, const QStringList& questionIds)
{
    QMutexLocker lock(&m_mutex);
    // Not queued for sync: only this device's bank lacks these questions, and
    // the devices whose banks have them keep their cards.
    const bool removed = inTransaction([&] {
        for (const QString& id : questionIds) {
            if (!setReviewCard(subject, id, std::nullopt))
                return false;
        }
        return true;
    });
    return saved(removed, QStringLiteral("错题复习计划没有更新，请稍后再试"));
}

// Returns the first matching card, or nullopt when none matches or the query fails.
std::optional<ReviewCard> UserStore::readReviewCard(const QString& subject,
                                                    const QString& questionId)
{
    const QList<ReviewCard> found =
        readReviewCards(QStringLiteral("subject = ? and questionId = ?"), {subject, questionId});
    return found.isEmpty() ? std::nullopt : std::optional<ReviewCard>(found.first());
}

QList<ReviewCard> UserStore::readReviewCards(const QString& condition,
                                             const SqlArguments& arguments)
{
    QList<ReviewCard> result;
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select * from reviewCard where %1").arg(condition), arguments);
    // Only called inside the loop, after next() succeeded, so rows is engaged there.
    const auto text = [&](const char* column) {
        return rows->stringForColumn(QString::fromLatin1(column));
    };
    while (rows && rows->next()) {
        ReviewCard card;
        card.subject = text("subject");
        card.questionId = text("questionId");
        // Difficulty is clamped to 1 through 10. Stability uses the bounds above.
        card.memory.stability = real(text("stability"), kLeastStability, kMostStability);
        card.memory.difficulty = real(text("difficulty"), 1, 10);
        card.memory.due = timeOf(text("due"));
        card.memory.lastReview = timeOf(text("lastReview"));
        // scheduledDays is capped by the default parameters' maximumInterval, and the counts by
        // kMaxCount.
        card.memory.scheduledDays =
            bounded(text("scheduledDays"), 0, Fsrs::Parameters::defaults().maximumInterval);
        card.memory.reps = bounded(text("reps"), 0, Fsrs::kMaxCount);
        card.memory.lapses = bounded(text("lapses"), 0, Fsrs::kMaxCount);
        // A card on a short-term step is due the same day it was last answered.
        card.memory.state = card.memory.scheduledDays > 0 ? Fsrs::State::Review
                            : card.memory.lapses > 0      ? Fsrs::State::Relearning
                                                          : Fsrs::State::Learning;
        card.rightStreak = bounded(text("rightStreak"), 0, Fsrs::kMaxCount);
        card.mastered = text("mastered").toInt() != 0;
        result.append(card);
    }
    return result;
}

// insert or replace overwrites any stored card with the same key. dueDay is the local date of due,
// the same rule logAnswer uses for answeredDay. Reals go in as text through realText.
bool UserStore::writeReviewCard(const ReviewCard& card)
{
    const Fsrs::Card& memory = card.memory;
    return m_db->executeUpdate(
        QStringLiteral("insert or replace into reviewCard (subject, questionId, stability,"
                       " difficulty, due, dueDay, lastReview, scheduledDays, reps, lapses,"
                       " rightStreak, mastered) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {card.subject, card.questionId, realText(memory.stability), realText(memory.difficulty),
         timeText(memory.due), memory.due.toLocalTime().date().toString(Qt::ISODate),
         timeText(memory.lastReview), qint64(memory.scheduledDays), qint64(memory.reps),
         qint64(memory.lapses), qint64(card.rightStreak), qint64(card.mastered ? 1 : 0)});
}
