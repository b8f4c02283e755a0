#pragma once

#include "server/ProgressStore.h"

#include <mutex>

struct pg_conn;

// Progress in PostgreSQL, shared by every service instance: any instance
// serves any account. A batch takes a lock on its account and subject for
// its transaction, so one account's changes are numbered in the order they
// commit and a reader never steps past one still being written.
class PostgresProgressStore : public ProgressStore {
public:
    static std::unique_ptr<PostgresProgressStore> open(const QString& uri);
    ~PostgresProgressStore() override;

    std::optional<Appended> append(const QString& account, const QString& subject,
                                   const std::vector<ProgressChange>& changes) override;
    std::optional<std::vector<StoredChange>>
    changesSince(const QString& account, const QString& subject, qint64 cursor, int limit) override;

private:
    explicit PostgresProgressStore(pg_conn* connection);
    bool connected();
    std::optional<Appended> insertAll(const QString& account, const QString& subject,
                                      const std::vector<ProgressChange>& changes);

    std::mutex m_mutex;
    pg_conn* m_connection;
};
