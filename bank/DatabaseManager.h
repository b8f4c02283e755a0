#pragma once

#include "bank/DatabaseQueue.h"
#include "bank/QuestionFieldChanges.h"
#include "platform/core/Result.h"
#include "workspace/Configuration.h"

#include <QByteArray>
#include <QString>

#include <atomic>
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

    // The installed bank whose account copy dataBasePath() is: every open
    // first brings the copy up to date with it (AccountCopy), on the opening
    // thread. Without it the file is opened as it is.
    void setCopySource(PathProvider installedPathProvider);
    QString copySourcePath() const;

    // Each open of a bank after this call asks, on the opening thread, for
    // the observer to tell of every change to a question's progress that the
    // bank commits (QuestionFieldChanges); it is told on the thread that made
    // the change, and let go when the bank is closed. An empty observer: none.
    using FieldObserverMaker = std::function<QuestionFieldObserver()>;
    void setQuestionFieldObservers(FieldObserverMaker maker);

    // Replaces the queue with one on dataBasePath(); a failure, with no queue,
    // when no bank is current or the file cannot be opened or keyed. The first
    // open of a bank in the process derives its key (about 0.1 s) and adds the
    // loaders' missing indexes, and an account copy that is behind its
    // installed bank is made again: that happens on a thread of its own, and this
    // call returns at once with a queue whose first unit of work waits for the
    // connection (a key that does not fit then leaves that queue refusing all work).
    Result<> openDataBase();
    // What the user is told of a bank that cannot be opened or read.
    static QString cannotOpenMessage();
    // Closes the queue's connection when open. The closed queue stays until
    // the next open replaces it.
    void closeDataBase();
    bool isDatabaseOpened() const;
    // Whether the open bank's connection is made (or failed to be): work on
    // it no longer waits for the key's derivation or the copy's refresh.
    bool isOpenSettled() const;
    // The queue as it is, for the bank's own query objects; the layers above
    // go through DAO's named operations.
    std::shared_ptr<DatabaseQueue> databaseQueue() const;
    QString dataBasePath() const;
    // Whether the caller runs on the thread that made the manager.
    bool isOwnThread() const { return std::this_thread::get_id() == m_ownThread; }

private:
    // Has the queue's connection, once made, report progress changes.
    static void observeFields(DatabaseQueue& queue, QuestionFieldObserver observer,
                              const std::shared_ptr<std::atomic<bool>>& watching);

    PathProvider m_pathProvider;
    PathProvider m_sourceProvider;
    FieldObserverMaker m_fieldObserverMaker;
    QByteArray m_passphrase;
    SqlConnection::Options m_options;
    mutable std::mutex m_mutex;
    std::shared_ptr<DatabaseQueue> m_queue;
    bool m_opened = false;
    // Set by the opening thread once the connection is made or has failed.
    std::shared_ptr<std::atomic<bool>> m_openSettled = std::make_shared<std::atomic<bool>>(true);
    std::thread::id m_ownThread = std::this_thread::get_id();
};
