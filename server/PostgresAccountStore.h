#pragma once

#include "server/AccountStore.h"

#include <mutex>

struct pg_conn;

// Accounts in PostgreSQL, so that several services share one store. One
// connection, taken in turns and reset when it breaks; hashing happens
// outside it.
class PostgresAccountStore : public AccountStore {
public:
    // A libpq connection URI, "postgresql://…".
    static std::unique_ptr<PostgresAccountStore> open(const QString& uri);
    ~PostgresAccountStore() override;

    RegisterResult registerAccount(const QString& account, const QString& passwordDigest,
                                   const QString& name, const QString& phone,
                                   const QString& qq) override;
    bool checkPassword(const QString& account, const QString& passwordDigest) override;
    bool addSession(const QByteArray& tokenHash, const QString& account, qint64 now,
                    qint64 expires) override;
    std::optional<Session> session(const QByteArray& tokenHash, qint64 now) override;
    bool renewSession(const QByteArray& tokenHash, qint64 expires) override;
    bool removeSession(const QByteArray& tokenHash) override;

private:
    explicit PostgresAccountStore(pg_conn* connection);
    bool connected();

    std::mutex m_mutex;
    pg_conn* m_connection;
};
