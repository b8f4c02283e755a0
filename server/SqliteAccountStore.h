#pragma once

#include "bank/SqlConnection.h"
#include "server/AccountStore.h"

#include <mutex>

// The embedded default: one SQLite file, created readable and writable by
// its owner only (it holds phone and QQ numbers).
class SqliteAccountStore : public AccountStore {
public:
    static std::unique_ptr<SqliteAccountStore> open(const QString& path);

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
    explicit SqliteAccountStore(std::unique_ptr<SqlConnection> db);

    std::mutex m_mutex; // requests are handled on a worker pool
    std::unique_ptr<SqlConnection> m_db;
};
