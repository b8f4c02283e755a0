#include "server/PostgresAccountStore.h"

#include "server/PasswordRecord.h"
#include "server/PostgresQuery.h"

using namespace PostgresQuery;

namespace {

const char kCreateTables[] =
    "CREATE TABLE IF NOT EXISTS account (name TEXT PRIMARY KEY NOT NULL, salt TEXT NOT NULL, "
    "hash TEXT NOT NULL, iterations INTEGER NOT NULL, fullName TEXT, phone TEXT, qq TEXT, "
    "created TIMESTAMPTZ DEFAULT now()); "
    "CREATE TABLE IF NOT EXISTS session (hash TEXT PRIMARY KEY NOT NULL, account TEXT NOT NULL, "
    "expires BIGINT NOT NULL); "
    "CREATE INDEX IF NOT EXISTS session_account ON session (account)";

} // namespace

std::unique_ptr<PostgresAccountStore> PostgresAccountStore::open(const QString& uri)
{
    PGconn* connection = PostgresQuery::connect(uri);
    if (!connection)
        return nullptr;
    // Two services starting together may both create the tables; the loser
    // of that race finds them made. (Several statements: no parameters, so
    // the simple query protocol.)
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (succeeded(executeScript(connection, kCreateTables)))
            return std::unique_ptr<PostgresAccountStore>(new PostgresAccountStore(connection));
    }
    qCWarning(lcPostgres) << "cannot create the account tables:" << PQerrorMessage(connection);
    PQfinish(connection);
    return nullptr;
}

PostgresAccountStore::PostgresAccountStore(pg_conn* connection) : m_connection(connection) {}

PostgresAccountStore::~PostgresAccountStore()
{
    PQfinish(m_connection);
}

bool PostgresAccountStore::connected()
{
    if (PQstatus(m_connection) == CONNECTION_OK)
        return true;
    PQreset(m_connection);
    return PQstatus(m_connection) == CONNECTION_OK;
}

AccountStore::RegisterResult
PostgresAccountStore::registerAccount(const QString& account, const QString& passwordDigest,
                                      const QString& name, const QString& phone, const QString& qq)
{
    const std::optional<PasswordRecord> record = PasswordRecord::create(passwordDigest);
    if (!record)
        return RegisterResult::Failed;
    std::lock_guard lock(m_mutex);
    if (!connected())
        return RegisterResult::Failed;
    const Result inserted = execute<7>(
        m_connection,
        "INSERT INTO account (name, salt, hash, iterations, fullName, phone, qq) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (name) DO NOTHING",
        {account.toUtf8(), record->salt.toHex(), record->hash.toHex(),
         QByteArray::number(record->iterations), name.toUtf8(), phone.toUtf8(), qq.toUtf8()});
    if (!succeeded(inserted)) {
        qCWarning(lcPostgres) << "cannot register:" << PQerrorMessage(m_connection);
        return RegisterResult::Failed;
    }
    return QByteArray(PQcmdTuples(inserted.get())) == "1" ? RegisterResult::Registered
                                                          : RegisterResult::Taken;
}

bool PostgresAccountStore::checkPassword(const QString& account, const QString& passwordDigest)
{
    std::optional<PasswordRecord> record;
    {
        std::lock_guard lock(m_mutex);
        if (connected()) {
            const Result row = execute<1>(
                m_connection, "SELECT salt, hash, iterations FROM account WHERE name = $1",
                {account.toUtf8()});
            if (succeeded(row) && PQntuples(row.get()) == 1)
                record = PasswordRecord{QByteArray::fromHex(PQgetvalue(row.get(), 0, 0)),
                                        QByteArray::fromHex(PQgetvalue(row.get(), 0, 1)),
                                        QByteArray(PQgetvalue(row.get(), 0, 2)).toInt()};
            else if (!succeeded(row))
                qCWarning(lcPostgres) << "cannot read an account:" << PQerrorMessage(m_connection);
        }
    }
    return record ? record->matches(passwordDigest)
                  : PasswordRecord::matchesNothing(passwordDigest);
}

bool PostgresAccountStore::addSession(const QByteArray& tokenHash, const QString& account,
                                      qint64 now, qint64 expires)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return false;
    // One statement: the account's expired sessions go as the new one comes.
    const bool added =
        succeeded(execute<4>(m_connection,
                             "WITH expired AS (DELETE FROM session WHERE account = $2 AND "
                             "expires <= $3) INSERT INTO session (hash, account, expires) "
                             "VALUES ($1, $2, $4)",
                             {tokenHash.toHex(), account.toUtf8(), QByteArray::number(now),
                              QByteArray::number(expires)}));
    if (!added)
        qCWarning(lcPostgres) << "cannot add a session:" << PQerrorMessage(m_connection);
    return added;
}

std::optional<AccountStore::Session> PostgresAccountStore::session(const QByteArray& tokenHash,
                                                                   qint64 now)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return std::nullopt;
    const QByteArray hash = tokenHash.toHex();
    const Result row =
        execute<1>(m_connection, "SELECT account, expires FROM session WHERE hash = $1", {hash});
    if (!succeeded(row)) {
        qCWarning(lcPostgres) << "cannot read a session:" << PQerrorMessage(m_connection);
        return std::nullopt;
    }
    if (PQntuples(row.get()) != 1)
        return std::nullopt;
    const Session found{QString::fromUtf8(PQgetvalue(row.get(), 0, 0)),
                        QByteArray(PQgetvalue(row.get(), 0, 1)).toLongLong()};
    if (found.expires > now)
        return found;
    execute<1>(m_connection, "DELETE FROM session WHERE hash = $1", {hash});
    return std::nullopt;
}

bool PostgresAccountStore::renewSession(const QByteArray& tokenHash, qint64 expires)
{
    std::lock_guard lock(m_mutex);
    return connected() &&
           succeeded(execute<2>(m_connection, "UPDATE session SET expires = $2 WHERE hash = $1",
                                {tokenHash.toHex(), QByteArray::number(expires)}));
}

bool PostgresAccountStore::removeSession(const QByteArray& tokenHash)
{
    std::lock_guard lock(m_mutex);
    return connected() && succeeded(execute<1>(m_connection, "DELETE FROM session WHERE hash = $1",
                                               {tokenHash.toHex()}));
}
