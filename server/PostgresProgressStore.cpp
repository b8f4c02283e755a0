#include "server/PostgresProgressStore.h"

#include "server/PostgresQuery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace PostgresQuery;

namespace {

const char kCreateTables[] =
    "CREATE TABLE IF NOT EXISTS progress_change (seq BIGSERIAL PRIMARY KEY, account TEXT NOT "
    "NULL, subject TEXT NOT NULL, changeId TEXT NOT NULL, device TEXT NOT NULL, counter BIGINT "
    "NOT NULL, time BIGINT NOT NULL, kind TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
    "UNIQUE (account, changeId)); "
    "CREATE INDEX IF NOT EXISTS progress_change_read ON progress_change (account, subject, seq)";

// The batch as one JSON array of rows, in the batch's order, for a single
// parameter; the value, itself JSON text, travels as a string so it is stored
// as sent.
QByteArray asJson(const std::vector<ProgressChange>& changes)
{
    QJsonArray rows;
    for (const ProgressChange& change : changes)
        rows.append(QJsonObject{{QStringLiteral("id"), change.id},
                                {QStringLiteral("device"), change.device},
                                {QStringLiteral("counter"), change.counter},
                                {QStringLiteral("time"), change.time},
                                {QStringLiteral("kind"), change.kind},
                                {QStringLiteral("key"), change.key},
                                {QStringLiteral("value"), QString::fromUtf8(change.value)}});
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

} // namespace

std::unique_ptr<PostgresProgressStore> PostgresProgressStore::open(const QString& uri)
{
    PGconn* connection = PostgresQuery::connect(uri);
    if (!connection)
        return nullptr;
    // Instances starting together race to create the tables; the loser finds them made.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (succeeded(executeScript(connection, kCreateTables)))
            return std::unique_ptr<PostgresProgressStore>(new PostgresProgressStore(connection));
    }
    qCWarning(lcPostgres) << "cannot create the progress tables:" << PQerrorMessage(connection);
    PQfinish(connection);
    return nullptr;
}

PostgresProgressStore::PostgresProgressStore(pg_conn* connection) : m_connection(connection) {}

PostgresProgressStore::~PostgresProgressStore()
{
    PQfinish(m_connection);
}

bool PostgresProgressStore::connected()
{
    if (PQstatus(m_connection) == CONNECTION_OK)
        return true;
    PQreset(m_connection);
    return PQstatus(m_connection) == CONNECTION_OK;
}

std::optional<ProgressStore::Appended>
PostgresProgressStore::append(const QString& account, const QString& subject,
                              const std::vector<ProgressChange>& changes)
{
    std::lock_guard lock(m_mutex);
    if (!connected() || !succeeded(executeScript(m_connection, "BEGIN")))
        return std::nullopt;
    std::optional<Appended> appended = insertAll(account, subject, changes);
    if (!appended || !succeeded(executeScript(m_connection, "COMMIT"))) {
        qCWarning(lcPostgres) << "cannot store progress:" << PQerrorMessage(m_connection);
        executeScript(m_connection, "ROLLBACK");
        return std::nullopt;
    }
    return appended;
}

std::optional<ProgressStore::Appended>
PostgresProgressStore::insertAll(const QString& account, const QString& subject,
                                 const std::vector<ProgressChange>& changes)
{
    const QByteArray accountText = account.toUtf8();
    const QByteArray subjectText = subject.toUtf8();
    if (!succeeded(execute<2>(m_connection,
                              "SELECT pg_advisory_xact_lock(hashtext($1 || '/' || $2))",
                              {accountText, subjectText})))
        return std::nullopt;
    // One statement for the whole batch: a round trip per change held the lock,
    // and the instance's one connection, for the length of the batch. Rows are
    // numbered in the batch's order; an id stored before, or met earlier in the
    // batch, is skipped.
    const Result inserted = execute<3>(
        m_connection,
        "INSERT INTO progress_change (account, subject, changeId, device, counter, time, kind, "
        "key, value) SELECT $1, $2, batch.id, batch.device, batch.counter, batch.time, "
        "batch.kind, batch.key, batch.value FROM ROWS FROM (json_to_recordset($3::json) AS "
        "(id TEXT, device TEXT, counter BIGINT, time BIGINT, kind TEXT, key TEXT, value TEXT)) "
        "WITH ORDINALITY AS batch (id, device, counter, time, kind, key, value, position) "
        "ORDER BY batch.position ON CONFLICT (account, changeId) DO NOTHING",
        {accountText, subjectText, asJson(changes)});
    if (!succeeded(inserted))
        return std::nullopt;
    Appended appended;
    appended.accepted = QByteArray(PQcmdTuples(inserted.get())).toInt();
    appended.duplicates = int(changes.size()) - appended.accepted;
    return appended;
}

std::optional<std::vector<StoredChange>> PostgresProgressStore::changesSince(const QString& account,
                                                                             const QString& subject,
                                                                             qint64 cursor,
                                                                             int limit)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return std::nullopt;
    const Result rows = execute<4>(
        m_connection,
        "SELECT seq, changeId, device, counter, time, kind, key, value FROM progress_change "
        "WHERE account = $1 AND subject = $2 AND seq > $3 ORDER BY seq LIMIT $4",
        {account.toUtf8(), subject.toUtf8(), QByteArray::number(cursor),
         QByteArray::number(limit)});
    if (!succeeded(rows)) {
        qCWarning(lcPostgres) << "cannot read progress:" << PQerrorMessage(m_connection);
        return std::nullopt;
    }
    std::vector<StoredChange> changes;
    const int count = PQntuples(rows.get());
    changes.reserve(std::size_t(count));
    const auto text = [&rows](int row, int column) {
        return QByteArray(PQgetvalue(rows.get(), row, column));
    };
    for (int row = 0; row < count; ++row)
        changes.push_back(
            {text(row, 0).toLongLong(),
             {QString::fromUtf8(text(row, 1)), QString::fromUtf8(text(row, 2)),
              text(row, 3).toLongLong(), text(row, 4).toLongLong(), QString::fromUtf8(text(row, 5)),
              QString::fromUtf8(text(row, 6)), text(row, 7)}});
    return changes;
}
