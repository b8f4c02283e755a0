/*
 * Runs work on one bank connection one unit at a time, on the caller's thread under m_mutex, once
 * the transactions queued for the writer thread are done. A thread-local stack of the queues whose
 * work is running lets run() refuse a nested submission before it blocks on a mutex it already
 * holds. Later transactions go into m_writes and are drained in order by a writer thread started
 * on demand. A process-wide registry of live queues lets an exit handler wait for each writer.
 */
#include "bank/DatabaseQueue.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

Q_LOGGING_CATEGORY(lcQueue, "orvane.bank.queue")

namespace {

// The queues whose units of work are running on this thread, innermost last.
thread_local std::vector<const DatabaseQueue*> tl_runningQueues;

// Pushes on construction and pops on destruction, so the stack stays balanced when work throws;
// marks must nest, since the destructor pops the innermost entry whatever queue it names.
class RunningMark {
public:
    explicit RunningMark(const DatabaseQueue* queue) { tl_runningQueues.push_back(queue); }
    ~RunningMark() { tl_runningQueues.pop_back(); }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
};

// Every queue alive, so that leaving the process can wait for their writers.
struct LiveQueues {
    std::mutex mutex;
    std::set<DatabaseQueue*> queues;
};

LiveQueues& liveQueues()
{
    static auto* live = new LiveQueues; // never destroyed: queues may outlive statics
    return *live;
}

void enlist(DatabaseQueue* queue)
{
    std::lock_guard lock(liveQueues().mutex);
    liveQueues().queues.insert(queue);
}

void delist(DatabaseQueue* queue)
{
    std::lock_guard lock(liveQueues().mutex);
    liveQueues().queues.erase(queue);
}

} // namespace

std::shared_ptr<DatabaseQueue> DatabaseQueue::open(const QString& path,
                                                   const QByteArray& passphrase,
                                                   const SqlConnection::Options& options)
{
    std::unique_ptr<SqlConnection> connection = SqlConnection::open(path, passphrase, options);
    if (!connection)
        return nullptr;
    return std::make_shared<DatabaseQueue>(std::move(connection));
}

// m_connection is declared before m_path, so it is already set when m_path reads it; a null
// connection leaves the path empty.
DatabaseQueue::DatabaseQueue(std::unique_ptr<SqlConnection> connection)
    : m_connection(std::move(connection)), m_path(m_connection ? m_connection->path() : QString())
{
    enlist(this);
}

DatabaseQueue::DatabaseQueue(QString path,
                             std::future<std::unique_ptr<SqlConnection>> pendingConnection)
    : m_pending(std::move(pendingConnection)), m_path(std::move(path))
{
    enlist(this);
}

// get() blocks until the opening thread delivers, which is how the first unit of work waits, and
// it leaves the future invalid so later calls do nothing; a null delivery leaves every unit
// refused.
void DatabaseQueue::settle()
{
    if (m_pending.valid())
        m_connection = m_pending.get();
}

DatabaseQueue::~DatabaseQueue()
{
    // Delisting first keeps waitForEveryWriter off a queue being destroyed; the writer thread uses
    // this, so it must have left before the members go.
    delist(this);
    std::unique_lock lock(m_writerMutex);
    m_writerChanged.wait(lock, [this] { return !m_writerRunning; });
    if (m_writer.joinable())
        m_writer.join();
}

bool DatabaseQueue::run(const Work& work)
{
    // Checked before any lock: a nested call would otherwise wait on the writer or on m_mutex,
    // which the outer unit holds.
    if (std::find(tl_runningQueues.begin(), tl_runningQueues.end(), this) !=
        tl_runningQueues.end()) {
        qCCritical(lcQueue) << "a unit of work submitted to its own queue; refused" << m_path;
        return false;
    }
    // Waited for without m_mutex held, because the writer's own transaction needs m_mutex.
    waitForWriter();
    std::lock_guard lock(m_mutex);
    settle();
    if (!m_connection || !m_connection->isOpen())
        return false;
    RunningMark mark(this);
    work(*m_connection);
    if (m_afterEachUnit)
        m_afterEachUnit(*m_connection);
    return true;
}

bool DatabaseQueue::runWithConnection(const Work& work)
{
    return run(work);
}

bool DatabaseQueue::runInTransaction(const TransactionWork& work)
{
    return transaction(work);
}

bool DatabaseQueue::transaction(const TransactionWork& work)
{
    bool committed = false;
    const bool ran = run([&](SqlConnection& connection) {
        // An exclusive begin takes the write lock at once; when begin fails the work never runs
        // and committed stays false.
        if (!connection.executeUpdate(QStringLiteral("begin exclusive transaction"))) {
            qCWarning(lcQueue) << "cannot begin a transaction on" << m_path
                               << connection.lastErrorMessage();
            return;
        }
        bool rollback = false;
        work(connection, rollback);
        if (!rollback) {
            committed = connection.executeUpdate(QStringLiteral("commit transaction"));
            if (committed)
                return;
            qCWarning(lcQueue) << "cannot commit on" << m_path << connection.lastErrorMessage()
                               << "; rolled back";
        }
        connection.executeUpdate(QStringLiteral("rollback transaction"));
    });
    return ran && committed;
}

bool DatabaseQueue::runInTransactionLater(TransactionWork work, Done done)
{
    static std::once_flag waitAtExit;
    // Registered after the crypto library's own exit handler, so it runs before it.
    std::call_once(waitAtExit, [] { std::atexit(&DatabaseQueue::waitForEveryWriter); });
    std::lock_guard lock(m_writerMutex);
    if (m_closed)
        return false;
    m_writes.push_back({std::move(work), std::move(done)});
    // Assigning to a joinable std::thread terminates the process, so a finished writer is joined
    // first; a writer still running picks up the new entry, as it clears m_writerRunning only
    // under this mutex once the deque is empty.
    if (!m_writerRunning) {
        if (m_writer.joinable())
            m_writer.join(); // finished: it cleared m_writerRunning as it left
        m_writerRunning = true;
        m_writer = std::thread([this] { writeInOrder(); });
    }
    return true;
}

void DatabaseQueue::writeInOrder()
{
    std::unique_lock lock(m_writerMutex);
    while (!m_writes.empty()) {
        // The entry is copied and stays at the front while it runs, so waitForWriter keeps waiting
        // through both the transaction and done; the lock is released so others can enqueue
        // meanwhile.
        const LaterWrite write = m_writes.front();
        lock.unlock();
        const bool committed = transaction(write.work);
        if (write.done)
            write.done(committed);
        lock.lock();
        m_writes.pop_front();
        m_writerChanged.notify_all();
    }
    m_writerRunning = false;
    m_writerChanged.notify_all();
}

void DatabaseQueue::waitForWriter()
{
    std::unique_lock lock(m_writerMutex);
    if (std::this_thread::get_id() == m_writer.get_id())
        return;
    m_writerChanged.wait(lock, [this] { return m_writes.empty(); });
}

void DatabaseQueue::waitForEveryWriter()
{
    std::lock_guard lock(liveQueues().mutex);
    for (DatabaseQueue* queue : liveQueues().queues)
        queue->waitForWriter();
}

void DatabaseQueue::close()
{
    {
        std::lock_guard lock(m_writerMutex);
        // Set before draining so no later write slips in after the wait; settle() then takes a
        // connection still being made, so it is closed too.
        m_closed = true;
    }
    waitForWriter();
    std::lock_guard lock(m_mutex);
    settle();
    if (m_connection)
        m_connection->close();
    // What it holds (a store, say) is let go with the connection.
    m_afterEachUnit = nullptr;
}

QString DatabaseQueue::path() const
{
    return m_path;
}
