#pragma once

#include "bank/SqlConnection.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

// One connection to one bank file, used one unit of work at a time.
// A unit of work runs on the caller's thread while it holds the queue; other
// callers wait. A unit of work that submits to its own queue again is refused
// at once (and logged as the programming error it is) instead of deadlocking.
// The connection may still be in the making on another thread: the first
// unit of work then waits for it.
//
// A transaction can also be left to the queue's own writer thread, so that
// the caller does not wait for the disk. Such work runs in the order it was
// given, and every later unit of work, from any thread, and closing the queue
// wait until it is done: nothing reads around it and nothing is lost. The
// writer thread lives only while it has work; a process leaving (exit())
// first waits for every queue's writer, before the crypto library tears down.
class DatabaseQueue {
public:
    using Work = std::function<void(SqlConnection&)>;
    // Set rollback to true to end the transaction with a rollback.
    using TransactionWork = std::function<void(SqlConnection&, bool& rollback)>;

    // Nothing when the file cannot be opened or keyed.
    static std::shared_ptr<DatabaseQueue> open(const QString& path, const QByteArray& passphrase,
                                               const SqlConnection::Options& options = {});

    explicit DatabaseQueue(std::unique_ptr<SqlConnection> connection);
    DatabaseQueue(QString path, std::future<std::unique_ptr<SqlConnection>> pendingConnection);

    // Each returns false, without running the work, when the queue is closed
    // or the call comes from inside one of its own units of work.
    bool runWithConnection(const Work& work);
    // Also false when the transaction cannot begin (the work does not run) or
    // cannot commit (it is rolled back), or when the work asked for a rollback.
    bool runInTransaction(const TransactionWork& work);
    // Runs the work in a transaction on the writer thread and returns at once;
    // false, without running it, when the queue is closed. done, when given,
    // is told on the writer thread whether the transaction was committed.
    using Done = std::function<void(bool committed)>;
    bool runInTransactionLater(TransactionWork work, Done done = {});

    // Runs after every unit of work, on its thread and connection, before the
    // next one begins: it sees the connection as the unit left it (committed
    // or rolled back). It must not submit work to this queue. Set it before
    // any work is given.
    void setAfterEachUnit(Work afterEachUnit) { m_afterEachUnit = std::move(afterEachUnit); }

    // Closes the connection once the work left to the writer is done; later
    // units of work are refused.
    void close();
    QString path() const;

    ~DatabaseQueue();
    DatabaseQueue(const DatabaseQueue&) = delete;
    DatabaseQueue& operator=(const DatabaseQueue&) = delete;

private:
    bool run(const Work& work);
    bool transaction(const TransactionWork& work);
    // Waits until the writer has done everything it was given; at once on the writer.
    void waitForWriter();
    static void waitForEveryWriter();
    void writeInOrder();
    // Takes the connection made elsewhere, once; call with m_mutex held.
    void settle();

    std::mutex m_writerMutex;
    std::condition_variable m_writerChanged;
    struct LaterWrite {
        TransactionWork work;
        Done done;
    };
    std::deque<LaterWrite> m_writes; // the front one is running
    bool m_closed = false;
    bool m_writerRunning = false;
    std::thread m_writer; // the one running, or the last one, finished

    mutable std::mutex m_mutex;
    std::future<std::unique_ptr<SqlConnection>> m_pending;
    std::unique_ptr<SqlConnection> m_connection;
    QString m_path;
    Work m_afterEachUnit;
};
