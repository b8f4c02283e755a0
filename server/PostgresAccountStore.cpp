#include "server/PostgresAccountStore.h"

#include "server/PasswordRecord.h"

#include <QLoggingCategory>

#include <libpq-fe.h>

#include <array>

Q_LOGGING_CATEGORY(lcPostgres, "orvane.server.postgres")

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Text parameters only: values never become SQL text.
template <std::size_t N>
Result execute(PGconn* connection, const char* sql, const std::array<QByteArray, N>& values)
{
    std::array<const char*, N> pointers{};
    for (std::size_t i = 0; i < N; ++i)
        pointers[i] = values[i].constData();
    return Result(
        PQexecParams(connection, sql, int(N), nullptr, pointers.data(), nullptr, nullptr, 0),
        &PQclear);
}

bool succeeded(const Result& result)
{
    const ExecStatusType status = PQresultStatus(result.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

const char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS account (name TEXT PRIMARY KEY NOT NULL, salt TEXT NOT NULL, "
    "hash TEXT NOT NULL, iterations INTEGER NOT NULL, fullName TEXT, phone TEXT, qq TEXT, "
    "created TIMESTAMPTZ DEFAULT now())";

} // namespace

std::unique_ptr<PostgresAccountStore> PostgresAccountStore::open(const QString& uri)
{
    PGconn* connection = PQconnectdb(uri.toUtf8().constData());
    if (PQstatus(connection) != CONNECTION_OK) {
        // The message names the host, never the password.
        qCWarning(lcPostgres) << "cannot connect:" << PQerrorMessage(connection);
        PQfinish(connection);
        return nullptr;
    }
    // Notices ("relation … already exists, skipping") are not news.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    // Two services starting together may both create the table; the loser
    // of that race finds it made.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (succeeded(execute<0>(connection, kCreateTable, {})))
            return std::unique_ptr<PostgresAccountStore>(new PostgresAccountStore(connection));
    }
    qCWarning(lcPostgres) << "cannot create the account table:" << PQerrorMessage(connection);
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
