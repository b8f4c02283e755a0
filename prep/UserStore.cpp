/*
 * Keeps one user's own study data in a SQLite file: open() connects with foreign keys and full
 * sync, rejects a file cut short, and brings the schema up to date one migration at a time. Each
 * public call takes m_mutex, and each write runs inside inTransaction(), so its rows commit
 * together or not at all. saved() turns a write's outcome into a Result whose failure carries text
 * a screen can show. A handed-in paper is stored as a paper row plus chapter, type and answer rows
 * keyed by its new id, and it is queued for sync in the same transaction. Papers are read back
 * with every number clamped.
 */
#include "prep/UserStore.h"

#include "bank/SqlConnection.h"
#include "prep/SyncedRecords.h"
#include "prep/UserStoreSchema.h"
#include "workspace/DBPathModel.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

// Failed writes and refused migrations are logged under this category.
Q_LOGGING_CATEGORY(lcStore, "orvane.prep.store")

namespace {

// A null text binds as NULL; a column that takes none gets the empty text.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Returns a null QString when the query fails or yields no row, so a caller's toInt() reads 0. A
// fresh file's user_version therefore counts as version 0.
QString firstValue(SqlConnection& db, const QString& sql, const SqlArguments& arguments = {})
{
    std::optional<ResultSet> rows = db.executeQuery(sql, arguments);
    return rows && rows->next() ? rows->stringForColumnIndex(0) : QString();
}

// The value is read as text and converted, so text that does not parse becomes 0. It is then
// clamped: with the default bounds a stored 20000000 reads as 10000000, and a minutes value of 500
// clamped to 10..300 reads as 300.
int number(const ResultSet& rows, const char* column, int least = -UserStore::kMostStoredNumber,
           int most = UserStore::kMostStoredNumber)
{
    const qint64 stored = rows.stringForColumn(QString::fromLatin1(column)).toLongLong();
    return int(std::clamp<qint64>(stored, least, most));
}

} // namespace

QString UserStore::filePath(const QString& documentsFolder, const QString& userName)
{
    return QDir(documentsFolder)
        .filePath(DBPathModel::safeFileName(userName) + QStringLiteral(".store.sqlite"));
}

// Migration i takes the schema from version i to i+1, so three migration lists make the current
// version 3.
int UserStore::currentVersion()
{
    return int(UserStoreSchema::migrations().size());
}

std::unique_ptr<UserStore> UserStore::open(const QString& path)
{
    Refusal ignored = Refusal::None;
    return open(path, ignored);
}

std::unique_ptr<UserStore> UserStore::open(const QString& path, Refusal& refusal)
{
    refusal = Refusal::Other;
    SqlOpenFailure failure = SqlOpenFailure::None;
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, {}, {}, &failure);
    if (!db) {
        // A busy file is left alone. A file that exists but will not open is Damaged. A missing
        // file that could not be created stays Other.
        if (failure == SqlOpenFailure::Busy)
            refusal = Refusal::Busy;
        else if (QFileInfo(path).exists())
            refusal = Refusal::Damaged;
        return nullptr;
    }
    // Both are per connection and outside any transaction.
    if (!db->executeUpdate(QStringLiteral("pragma foreign_keys = on")) ||
        firstValue(*db, QStringLiteral("pragma foreign_keys")) != u"1" ||
        !db->executeUpdate(QStringLiteral("pragma synchronous = full")))
        return nullptr;
    // Sync looks up a stamp or a record per change, tens of thousands in a
    // first sync: each statement is prepared once.
    db->setShouldCacheStatements(true);
    // The constructor is private, hence plain new rather than make_unique.
    std::unique_ptr<UserStore> store(new UserStore(std::move(db)));
    // This check runs before migrate(), so a truncated file is reported as Damaged and is never
    // written to.
    if (!store->holdsAllItsPages()) {
        refusal = Refusal::Damaged;
        return nullptr;
    }
    if (!store->migrate()) {
        // Busy during migration is reported apart from other failures, so a sound file held by
        // another process is not treated as damaged.
        refusal = store->m_db->lastErrorWasBusy() ? Refusal::Busy : Refusal::Other;
        return nullptr;
    }
    refusal = Refusal::None;
    return store;
}

UserStore::UserStore(std::unique_ptr<SqlConnection> db) : m_db(std::move(db)) {}

UserStore::~UserStore() = default;

int UserStore::version()
{
    QMutexLocker lock(&m_mutex);
    return firstValue(*m_db, QStringLiteral("pragma user_version")).toInt();
}

// The caller holds m_mutex; this method takes no lock of its own. If begin fails, no transaction
// exists, so nothing is rolled back.
bool UserStore::inTransaction(const std::function<bool()>& work)
{
    // "immediate" takes the write lock first, so no other writer slips in
    // between our reads and writes.
    if (!m_db->executeUpdate(QStringLiteral("begin immediate")))
        return false;
    // Commit is tried only when the work succeeded. A failed work or a failed commit both fall
    // through to the warning and the rollback.
    if (work() && m_db->executeUpdate(QStringLiteral("commit")))
        return true;
    qCWarning(lcStore) << "store write failed:" << m_db->lastErrorMessage();
    m_db->executeUpdate(QStringLiteral("rollback"));
    return false;
}

Result<> UserStore::saved(bool written, const QString& notSaved)
{
    if (written)
        return {};
    return Failure{notSaved};
}

bool UserStore::migrate()
{
    // found is 0 for a file that has never been migrated.
    const int found = firstValue(*m_db, QStringLiteral("pragma user_version")).toInt();
    if (found > currentVersion()) {
        qCWarning(lcStore) << m_db->path() << "has schema version" << found
                           << "from a newer application; left untouched";
        return false;
    }
    // With found = 1 and three migrations, steps 1 and 2 run and the store ends at version 3. Each
    // step is its own transaction.
    for (int from = found; from < currentVersion(); ++from) {
        // The version moves with its tables: a migration killed midway
        // leaves the previous version whole and runs again next time. The
        // version is read again under the write lock: another process opening
        // the same store may have taken this step meanwhile.
        const bool migrated = inTransaction([&] {
            const int now = firstValue(*m_db, QStringLiteral("pragma user_version")).toInt();
            // Another process already took this step, so the step counts as done without running
            // its statements.
            if (now > from)
                return true;
            for (const QString& statement : UserStoreSchema::migrations().at(from)) {
                if (!m_db->executeUpdate(statement))
                    return false;
            }
            // The version is written in the same transaction as the statements, so both commit
            // together.
            return m_db->executeUpdate(QStringLiteral("pragma user_version = %1").arg(from + 1));
        });
        if (!migrated) {
            qCWarning(lcStore) << "cannot migrate" << m_db->path() << "from version" << from;
            return false;
        }
    }
    return true;
}

std::optional<QDate> UserStore::examDate(const QString& subject)
{
    QMutexLocker lock(&m_mutex);
    // With no row, firstValue gives a null text, which parses to an invalid date and so to
    // nullopt. Unparsable stored text is handled the same way.
    const QDate day = QDate::fromString(
        firstValue(*m_db, QStringLiteral("select day from examDate where subject = ?"), {subject}),
        Qt::ISODate);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

Result<> UserStore::setExamDate(const QString& subject, const QDate& day)
{
    QMutexLocker lock(&m_mutex);
    // The store write and the journal entry share one transaction. A cleared date travels as a
    // null JSON value.
    const bool written = inTransaction([&] {
        const bool stored =
            day.isValid()
                ? m_db->executeUpdate(
                      QStringLiteral(
                          "insert or replace into examDate (subject, day) values (?, ?)"),
                      {subject, day.toString(Qt::ISODate)})
                : m_db->executeUpdate(QStringLiteral("delete from examDate where subject = ?"),
                                      {subject});
        // The other devices learn of it with the same commit.
        return stored &&
               journalChanges(subject, {{QStringLiteral("examDate"), subject,
                                         day.isValid() ? QJsonValue(day.toString(Qt::ISODate))
                                                       : QJsonValue()}});
    });
    return saved(written, QStringLiteral("考试日期没有保存，请稍后再试"));
}

ExamRoomSettings UserStore::examRoomSettings(const QString& subject)
{
    QMutexLocker lock(&m_mutex);
    ExamRoomSettings settings;
    // With no row the defaults are returned. A stored value outside the offered range is clamped,
    // so minutes of 5 read as 10.
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select minutes, passPercent from examRoom where subject = ?"), {subject});
    if (rows && rows->next()) {
        settings.minutes = number(*rows, "minutes", ExamRoomSettings::kLeastMinutes,
                                  ExamRoomSettings::kMostMinutes);
        settings.passPercent = number(*rows, "passPercent", ExamRoomSettings::kLeastPassPercent,
                                      ExamRoomSettings::kMostPassPercent);
    }
    return settings;
}

Result<> UserStore::setExamRoomSettings(const QString& subject, const ExamRoomSettings& settings)
{
    QMutexLocker lock(&m_mutex);
    const bool written = inTransaction([&] {
        // The values are written as given; only reading clamps them.
        return m_db->executeUpdate(
            QStringLiteral("insert or replace into examRoom (subject, minutes, passPercent)"
                           " values (?, ?, ?)"),
            {subject, qint64(settings.minutes), qint64(settings.passPercent)});
    });
    return saved(written, QStringLiteral("考试时长和及格线没有保存，请稍后再试"));
}

Result<qint64> UserStore::addPaper(const PaperRecord& paper)
{
    QMutexLocker lock(&m_mutex);
    // id stays 0 unless the paper row was written.
    qint64 id = 0;
    const bool stored = inTransaction([&] {
        // The empty sync key marks the paper as not yet queued; queueRecord() gives it its key
        // when the subject syncs.
        const std::optional<qint64> written = writePaper(paper, {});
        if (!written)
            return false;
        id = *written;
        // Deleting the subject's open paper in the same transaction as the insert is what makes a
        // hand-in happen once. A failed queue rolls back the paper too.
        return m_db->executeUpdate(QStringLiteral("delete from openPaper where subject = ?"),
                                   {paper.subject}) &&
               queueRecord(paper.subject, SyncedRecords::kPaperKind, QStringLiteral("paper"), id,
                           SyncedRecords::paperValue(paper));
    });
    if (!stored)
        return Failure{QStringLiteral("这次交卷的成绩没有保存")};
    return id;
}

std::optional<qint64> UserStore::writePaper(const PaperRecord& paper, const QString& syncKey)
{
    qint64 id = 0;
    // Both lambdas capture id by reference, and it is set after the paper row is inserted, so
    // every child row points at the new paper.
    const auto writeParts = [&](const QString& table, const QString& idColumn,
                                const QString& nameColumn, const QList<PaperPart>& parts) {
        // The table and column names come only from the literals passed below; the values are
        // bound.
        const QString sql = QStringLiteral("insert into %1 (paper, position, %2, %3, questions,"
                                           " right, wrong, unanswered)"
                                           " values (?, ?, ?, ?, ?, ?, ?, ?)")
                                .arg(table, idColumn, nameColumn);
        // i is stored as position, and reads order by it, so parts come back in the order given.
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const PaperPart& part = parts.at(i);
            if (!m_db->executeUpdate(sql, {id, qint64(i), part.id, part.name,
                                           qint64(part.questions), qint64(part.right),
                                           qint64(part.wrong), qint64(part.unanswered)}))
                return false;
        }
        return true;
    };
    const auto writeAnswers = [&] {
        for (qsizetype i = 0; i < paper.answers.size(); ++i) {
            const PaperAnswer& given = paper.answers.at(i);
            // No answer binds a null QString, which is stored as NULL. A given but null text binds
            // as an empty string, so it is still read back as an answer, because paperAnswers()
            // tests the column for NULL.
            const SqlValue answer =
                given.answer ? (given.answer->isNull() ? QStringLiteral("") : *given.answer)
                             : QString();
            if (!m_db->executeUpdate(
                    QStringLiteral("insert into paperQuestion (paper, position, questionId,"
                                   " answer, flagged) values (?, ?, ?, ?, ?)"),
                    {id, qint64(i), given.questionId, answer, qint64(given.flagged ? 1 : 0)}))
                return false;
        }
        return true;
    };
    // handedIn is stored as UTC with milliseconds in one format, so text order follows time order
    // for papers()' ordering.
    if (!m_db->executeUpdate(
            QStringLiteral("insert into paper (subject, unitId, unitName, paperId, paperName,"
                           " handedIn, questions, right, wrong, unanswered, score, fullScore,"
                           " passLine, timeLimit, timeUsed, syncKey)"
                           " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {paper.subject, notNull(paper.unitId), notNull(paper.unitName), notNull(paper.paperId),
             notNull(paper.paperName), paper.handedIn.toUTC().toString(Qt::ISODateWithMs),
             qint64(paper.questions), qint64(paper.right), qint64(paper.wrong),
             qint64(paper.unanswered), qint64(paper.score), qint64(paper.fullScore),
             qint64(paper.passLine), qint64(paper.timeLimit), qint64(paper.timeUsed), syncKey}))
        return std::nullopt;
    // last_insert_rowid is per connection, and the mutex keeps other calls off it. An id of 0 or
    // less is treated as a failed write.
    id = firstValue(*m_db, QStringLiteral("select last_insert_rowid()")).toLongLong();
    if (id <= 0 ||
        !writeParts(QStringLiteral("paperChapter"), QStringLiteral("chapterId"),
                    QStringLiteral("chapterName"), paper.chapters) ||
        !writeParts(QStringLiteral("paperType"), QStringLiteral("typeId"),
                    QStringLiteral("typeName"), paper.types) ||
        !writeAnswers())
        return std::nullopt;
    return id;
}

QList<PaperPart> UserStore::parts(const QString& table, qint64 paperId)
{
    // Any table other than paperChapter gets the type columns. Both are aliased to partId and
    // partName so one reader serves both.
    const bool chapters = table == u"paperChapter";
    const QString sql =
        QStringLiteral("select %1 as partId, %2 as partName, questions, right, wrong, unanswered"
                       " from %3 where paper = ? order by position")
            .arg(chapters ? QStringLiteral("chapterId") : QStringLiteral("typeId"),
                 chapters ? QStringLiteral("chapterName") : QStringLiteral("typeName"), table);
    QList<PaperPart> result;
    std::optional<ResultSet> rows = m_db->executeQuery(sql, {paperId});
    while (rows && rows->next()) {
        result.append({rows->stringForColumn(QStringLiteral("partId")),
                       rows->stringForColumn(QStringLiteral("partName")),
                       number(*rows, "questions"), number(*rows, "right"), number(*rows, "wrong"),
                       number(*rows, "unanswered")});
    }
    return result;
}

// condition is spliced into the SQL text, and callers pass literal conditions whose placeholders
// take arguments. Answers are not read here; only paper() adds them.
QList<PaperRecord> UserStore::readPapers(const QString& condition, const SqlArguments& arguments)
{
    QList<PaperRecord> result;
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select * from paper where %1").arg(condition), arguments);
    while (rows && rows->next()) {
        PaperRecord paper;
        paper.id = rows->stringForColumn(QStringLiteral("id")).toLongLong();
        paper.subject = rows->stringForColumn(QStringLiteral("subject"));
        paper.unitId = rows->stringForColumn(QStringLiteral("unitId"));
        paper.unitName = rows->stringForColumn(QStringLiteral("unitName"));
        paper.paperId = rows->stringForColumn(QStringLiteral("paperId"));
        paper.paperName = rows->stringForColumn(QStringLiteral("paperName"));
        paper.handedIn = QDateTime::fromString(rows->stringForColumn(QStringLiteral("handedIn")),
                                               Qt::ISODateWithMs);
        paper.questions = number(*rows, "questions");
        paper.right = number(*rows, "right");
        paper.wrong = number(*rows, "wrong");
        paper.unanswered = number(*rows, "unanswered");
        paper.score = number(*rows, "score");
        paper.fullScore = number(*rows, "fullScore");
        paper.passLine = number(*rows, "passLine");
        paper.timeLimit = number(*rows, "timeLimit");
        paper.timeUsed = number(*rows, "timeUsed");
        result.append(paper);
    }
    // The paper result set is released before the per-paper part queries run, so only one result
    // set is open at a time.
    rows.reset();
    for (PaperRecord& paper : result) {
        paper.chapters = parts(QStringLiteral("paperChapter"), paper.id);
        paper.types = parts(QStringLiteral("paperType"), paper.id);
    }
    return result;
}

QList<PaperRecord> UserStore::papers(const QString& subject, int limit)
{
    QMutexLocker lock(&m_mutex);
    // A limit of -1 means no limit in SQLite. Papers handed in at the same moment come
    // newest-inserted first through id desc.
    return readPapers(QStringLiteral("subject = ? order by handedIn desc, id desc limit ?"),
                      {subject, qint64(limit)});
}

std::optional<PaperRecord> UserStore::paper(qint64 id)
{
    QMutexLocker lock(&m_mutex);
    QList<PaperRecord> found = readPapers(QStringLiteral("id = ?"), {id});
    if (found.isEmpty())
        return std::nullopt;
    // Only the single-paper read loads answers, since a paper may hold hundreds of them.
    found.first().answers = paperAnswers(id);
    return found.first();
}

QList<PaperAnswer> UserStore::paperAnswers(qint64 paperId)
{
    QList<PaperAnswer> result;
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select questionId, answer, flagged from paperQuestion where paper = ?"
                       " order by position"),
        {paperId});
    while (rows && rows->next()) {
        // flagged is read as text; anything that does not parse to a non-zero number counts as
        // unflagged.
        result.append(
            {rows->stringForColumn(QStringLiteral("questionId")),
             rows->columnIsNull(QStringLiteral("answer"))
                 ? std::nullopt
                 : std::optional<QString>(rows->stringForColumn(QStringLiteral("answer"))),
             rows->stringForColumn(QStringLiteral("flagged")).toInt() != 0});
    }
    return result;
}
