#include "server/SqliteAccountStore.h"

#include "server/PasswordRecord.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// SQLite gives its journal files the database file's mode, so this covers them too.
bool ownerOnly(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    const bool ok = ::fchmod(descriptor, 0600) == 0;
    ::close(descriptor);
    return ok;
}

} // namespace

std::unique_ptr<SqliteAccountStore> SqliteAccountStore::open(const QString& path)
{
    if (!ownerOnly(path))
        return nullptr;
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, QByteArray());
    if (!db ||
        !db->executeUpdate(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS account (name TEXT PRIMARY KEY NOT NULL, salt TEXT "
            "NOT NULL, hash TEXT NOT NULL, iterations INTEGER NOT NULL, fullName TEXT, phone "
            "TEXT, qq TEXT, created TEXT DEFAULT CURRENT_TIMESTAMP)")))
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
