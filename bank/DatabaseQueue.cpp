#include "bank/DatabaseQueue.h"

#include <QLoggingCategory>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcQueue, "orvane.bank.queue")

namespace {

// The queues whose units of work are running on this thread, innermost last.
thread_local std::vector<const DatabaseQueue*> tl_runningQueues;

class RunningMark {
public:
    explicit RunningMark(const DatabaseQueue* queue) { tl_runningQueues.push_back(queue); }
    ~RunningMark() { tl_runningQueues.pop_back(); }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
};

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

DatabaseQueue::DatabaseQueue(std::unique_ptr<SqlConnection> connection)
    : m_connection(std::move(connection)), m_path(m_connection ? m_connection->path() : QString())
{
}

DatabaseQueue::DatabaseQueue(QString path,
                             std::future<std::unique_ptr<SqlConnection>> pendingConnection)
    : m_pending(std::move(pendingConnection)), m_path(std::move(path))
{
}

void DatabaseQueue::settle()
{
    if (m_pending.valid())
        m_connection = m_pending.get();
}

bool DatabaseQueue::run(const Work& work)
{
    if (std::find(tl_runningQueues.begin(), tl_runningQueues.end(), this) !=
        tl_runningQueues.end()) {
        qCCritical(lcQueue) << "a unit of work submitted to its own queue; refused" << m_path;
        return false;
    }
    std::lock_guard lock(m_mutex);
    settle();
    if (!m_connection || !m_connection->isOpen())
        return false;
    RunningMark mark(this);
    work(*m_connection);
    return true;
}

bool DatabaseQueue::runWithConnection(const Work& work)
{
    return run(work);
}

bool DatabaseQueue::runInTransaction(const TransactionWork& work)
{
    bool committed = false;
    const bool ran = run([&](SqlConnection& connection) {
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

void DatabaseQueue::close()
{
    std::lock_guard lock(m_mutex);
    settle();
    if (m_connection)
        m_connection->close();
}

QString DatabaseQueue::path() const
{
    return m_path;
}
