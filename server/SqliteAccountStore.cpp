#include "server/SqliteAccountStore.h"

#include "server/OwnerOnlyFile.h"
#include "server/PasswordRecord.h"

std::unique_ptr<SqliteAccountStore> SqliteAccountStore::open(const QString& path)
{
    if (!makeOwnerOnly(path))
        return nullptr;
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, QByteArray());
    if (!db ||
        !db->executeUpdate(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS account (name TEXT PRIMARY KEY NOT NULL, salt TEXT "
            "NOT NULL, hash TEXT NOT NULL, iterations INTEGER NOT NULL, fullName TEXT, phone "
            "TEXT, qq TEXT, created TEXT DEFAULT CURRENT_TIMESTAMP)")) ||
        !db->executeUpdate(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS session (hash TEXT PRIMARY KEY NOT NULL, account TEXT "
            "NOT NULL, expires INTEGER NOT NULL)")) ||
        !db->executeUpdate(
            QStringLiteral("CREATE INDEX IF NOT EXISTS session_account ON session (account)")))
        return nullptr;
    db->setShouldCacheStatements(true);
    return std::unique_ptr<SqliteAccountStore>(new SqliteAccountStore(std::move(db)));
}

SqliteAccountStore::SqliteAccountStore(std::unique_ptr<SqlConnection> db) : m_db(std::move(db)) {}

AccountStore::RegisterResult
SqliteAccountStore::registerAccount(const QString& account, const QString& passwordDigest,
                                    const QString& name, const QString& phone, const QString& qq)
{
    const std::optional<PasswordRecord> record = PasswordRecord::create(passwordDigest);
    if (!record)
        return RegisterResult::Failed;

    std::lock_guard lock(m_mutex);
    std::optional<ResultSet> existing =
        m_db->executeQuery(QStringLiteral("select 1 from account where name = ?"), {account});
    if (!existing)
        return RegisterResult::Failed;
    if (existing->next())
        return RegisterResult::Taken;
    existing->close();
    const bool inserted = m_db->executeUpdate(
        QStringLiteral("insert into account (name, salt, hash, iterations, fullName, phone, qq) "
                       "values (?, ?, ?, ?, ?, ?, ?)"),
        {account, QString::fromLatin1(record->salt.toHex()),
         QString::fromLatin1(record->hash.toHex()), qint64(record->iterations), name, phone, qq});
    return inserted ? RegisterResult::Registered : RegisterResult::Failed;
}

bool SqliteAccountStore::checkPassword(const QString& account, const QString& passwordDigest)
{
    std::optional<PasswordRecord> record;
    {
        std::lock_guard lock(m_mutex);
        std::optional<ResultSet> row = m_db->executeQuery(
            QStringLiteral("select salt, hash, iterations from account where name = ?"), {account});
        if (row && row->next())
            record = PasswordRecord{
                QByteArray::fromHex(row->stringForColumn(QStringLiteral("salt")).toLatin1()),
                QByteArray::fromHex(row->stringForColumn(QStringLiteral("hash")).toLatin1()),
                row->stringForColumn(QStringLiteral("iterations")).toInt()};
    }
    return record ? record->matches(passwordDigest)
                  : PasswordRecord::matchesNothing(passwordDigest);
}

bool SqliteAccountStore::addSession(const QByteArray& tokenHash, const QString& account, qint64 now,
                                    qint64 expires)
{
    std::lock_guard lock(m_mutex);
    // One transaction: one write to the disk for a sign-in.
    if (!m_db->executeUpdate(QStringLiteral("begin immediate")))
        return false;
    if (m_db->executeUpdate(
            QStringLiteral("delete from session where account = ? and expires <= ?"),
            {account, now}) &&
        m_db->executeUpdate(
            QStringLiteral("insert into session (hash, account, expires) values (?, ?, ?)"),
            {QString::fromLatin1(tokenHash.toHex()), account, expires}) &&
        m_db->executeUpdate(QStringLiteral("commit")))
        return true;
    m_db->executeUpdate(QStringLiteral("rollback"));
    return false;
}

std::optional<AccountStore::Session> SqliteAccountStore::session(const QByteArray& tokenHash,
                                                                 qint64 now)
{
    const QString hash = QString::fromLatin1(tokenHash.toHex());
    std::lock_guard lock(m_mutex);
    std::optional<ResultSet> row = m_db->executeQuery(
        QStringLiteral("select account, expires from session where hash = ?"), {hash});
    if (!row || !row->next())
        return std::nullopt;
    Session found{row->stringForColumn(QStringLiteral("account")),
                  row->integerForColumn(QStringLiteral("expires"))};
    row->close();
    if (found.expires > now)
        return found;
    m_db->executeUpdate(QStringLiteral("delete from session where hash = ?"), {hash});
    return std::nullopt;
}

bool SqliteAccountStore::renewSession(const QByteArray& tokenHash, qint64 expires)
{
    std::lock_guard lock(m_mutex);
    return m_db->executeUpdate(QStringLiteral("update session set expires = ? where hash = ?"),
                               {expires, QString::fromLatin1(tokenHash.toHex())});
}

bool SqliteAccountStore::removeSession(const QByteArray& tokenHash)
{
    std::lock_guard lock(m_mutex);
    return m_db->executeUpdate(QStringLiteral("delete from session where hash = ?"),
                               {QString::fromLatin1(tokenHash.toHex())});
}
