#include "server/PostgresProgressStore.h"

#include "server/PostgresQuery.h"

using namespace PostgresQuery;

namespace {

const char kCreateTables[] =
    "CREATE TABLE IF NOT EXISTS progress_change (seq BIGSERIAL PRIMARY KEY, account TEXT NOT "
    "NULL, subject TEXT NOT NULL, changeId TEXT NOT NULL, device TEXT NOT NULL, counter BIGINT "
    "NOT NULL, time BIGINT NOT NULL, kind TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
    "UNIQUE (account, changeId)); "
    "CREATE INDEX IF NOT EXISTS progress_change_read ON progress_change (account, subject, seq)";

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
    Appended appended;
    for (const ProgressChange& change : changes) {
        const Result inserted = execute<9>(
            m_connection,
            "INSERT INTO progress_change (account, subject, changeId, device, counter, time, "
            "kind, key, value) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) "
            "ON CONFLICT (account, changeId) DO NOTHING",
            {accountText, subjectText, change.id.toUtf8(), change.device.toUtf8(),
             QByteArray::number(change.counter), QByteArray::number(change.time),
             change.kind.toUtf8(), change.key.toUtf8(), change.value});
        if (!succeeded(inserted))
            return std::nullopt;
        if (QByteArray(PQcmdTuples(inserted.get())) == "1")
            ++appended.accepted;
        else
            ++appended.duplicates;
    }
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
