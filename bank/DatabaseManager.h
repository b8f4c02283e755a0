#pragma once

#include "bank/DatabaseQueue.h"
#include "workspace/Configuration.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Holds the open bank and its database queue. A signed-in session has one,
// on the path of its current bank; tests make their own.
class DatabaseManager {
public:
    // Where the current bank's database file is; asked at every open.
    using PathProvider = std::function<QString()>;

    DatabaseManager(PathProvider pathProvider, QByteArray passphrase,
                    int pageCacheKiB = Configuration::bankPageCacheKiB());

    // Replaces the queue with one on dataBasePath(); false, with no queue, when
    // the file cannot be opened or keyed. The first open of a bank in the
    // process derives its key (about 0.1 s) and adds the loaders' missing
    // indexes: that happens on a thread of its own, and this call returns at
    // once with a queue whose first unit of work waits for the connection
    // (a key that does not fit then leaves that queue refusing all work).
    bool openDataBase();
    // Closes the queue's connection when open. The closed queue stays until
    // the next open replaces it.
    void closeDataBase();
    bool isDatabaseOpened() const;
    std::shared_ptr<DatabaseQueue> databaseQueue() const;
    QString dataBasePath() const;
    // Whether the caller runs on the thread that made the manager.
    bool isOwnThread() const { return std::this_thread::get_id() == m_ownThread; }

private:
    PathProvider m_pathProvider;
    QByteArray m_passphrase;
    SqlConnection::Options m_options;
    mutable std::mutex m_mutex;
    std::shared_ptr<DatabaseQueue> m_queue;
    bool m_opened = false;
    std::thread::id m_ownThread = std::this_thread::get_id();
};
