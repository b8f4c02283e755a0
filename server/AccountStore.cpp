#include "server/AccountStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kIterations = 60000;

QByteArray hashOf(const QString& passwordDigest, const QByteArray& salt, int iterations)
{
    const QByteArray secret = passwordDigest.toUtf8();
    QByteArray hash(kHashBytes, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                                     reinterpret_cast<unsigned char*>(hash.data()));
    return ok == 1 ? hash : QByteArray();
}

} // namespace

std::unique_ptr<AccountStore> AccountStore::open(const QString& path)
{
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, QByteArray());
    if (!db ||
        !db->executeUpdate(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS account (name TEXT PRIMARY KEY NOT NULL, salt TEXT "
            "NOT NULL, hash TEXT NOT NULL, iterations INTEGER NOT NULL, fullName TEXT, phone "
            "TEXT, qq TEXT, created TEXT DEFAULT CURRENT_TIMESTAMP)")))
        return nullptr;
    db->setShouldCacheStatements(true);
    return std::unique_ptr<AccountStore>(new AccountStore(std::move(db)));
}

AccountStore::AccountStore(std::unique_ptr<SqlConnection> db) : m_db(std::move(db)) {}

AccountStore::RegisterResult AccountStore::registerAccount(const QString& account,
                                                           const QString& passwordDigest,
                                                           const QString& name,
                                                           const QString& phone, const QString& qq)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        return RegisterResult::Failed;
    const QByteArray hash = hashOf(passwordDigest, salt, kIterations);
    if (hash.isEmpty())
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
        {account, QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()),
         qint64(kIterations), name, phone, qq});
    return inserted ? RegisterResult::Registered : RegisterResult::Failed;
}

bool AccountStore::checkPassword(const QString& account, const QString& passwordDigest)
{
    QByteArray salt;
    QByteArray stored;
    int iterations = 0;
    {
        std::lock_guard lock(m_mutex);
        std::optional<ResultSet> row = m_db->executeQuery(
            QStringLiteral("select salt, hash, iterations from account where name = ?"), {account});
        if (!row || !row->next())
            return false;
        salt = QByteArray::fromHex(row->stringForColumn(QStringLiteral("salt")).toLatin1());
        stored = QByteArray::fromHex(row->stringForColumn(QStringLiteral("hash")).toLatin1());
        iterations = row->stringForColumn(QStringLiteral("iterations")).toInt();
    }
    const QByteArray offered = hashOf(passwordDigest, salt, iterations);
    return offered.size() == stored.size() && !stored.isEmpty() &&
           CRYPTO_memcmp(offered.constData(), stored.constData(), size_t(stored.size())) == 0;
}
