#pragma once

#include "bank/SqlConnection.h"
#include "server/ProgressStore.h"

#include <mutex>

// The embedded default: progress.db beside the account store's file,
// readable by its owner only, written by one connection in turns.
class SqliteProgressStore : public ProgressStore {
public:
    // accountsPath: the account store's file; progress lives beside it.
    static std::unique_ptr<SqliteProgressStore> open(const QString& accountsPath);

    std::optional<Appended> append(const QString& account, const QString& subject,
                                   const std::vector<ProgressChange>& changes) override;
    std::optional<std::vector<StoredChange>>
    changesSince(const QString& account, const QString& subject, qint64 cursor, int limit) override;

private:
    explicit SqliteProgressStore(std::unique_ptr<SqlConnection> db);
    std::optional<Appended> insertAll(const QString& account, const QString& subject,
                                      const std::vector<ProgressChange>& changes);

    std::mutex m_mutex; // requests are handled on a worker pool
    std::unique_ptr<SqlConnection> m_db;
};
