/*
 * Opens the bank at the path the provider gives, in one of two ways. When the key for that path is
 * already known and the copy is current, the queue opens at once. Otherwise a background task
 * first refreshes the account copy from its source, then opens it and adds the loaders' indexes,
 * while the queue waits on that task. The queue, the opened flag and the settled flag are swapped
 * under one mutex, so readers on other threads see one consistent state.
 */
#include "bank/DatabaseManager.h"

#include "bank/AccountCopy.h"
#include "bank/BankIndexes.h"
#include "bank/BankKeyCache.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcManager, "orvane.bank")

DatabaseManager::DatabaseManager(PathProvider pathProvider, QByteArray passphrase, int pageCacheKiB)
    : m_pathProvider(std::move(pathProvider)),
      m_passphrase(std::move(passphrase)), m_options{pageCacheKiB}
{
}

QString DatabaseManager::dataBasePath() const
{
    // With no provider the path is empty, and openDataBase then opens nothing and asks for a
    // subject.
    return m_pathProvider ? m_pathProvider() : QString();
}

void DatabaseManager::setCopySource(PathProvider installedPathProvider)
{
    m_sourceProvider = std::move(installedPathProvider);
}

QString DatabaseManager::copySourcePath() const
{
    return m_sourceProvider ? m_sourceProvider() : QString();
}

void DatabaseManager::setQuestionFieldObservers(FieldObserverMaker maker)
{
    m_fieldObserverMaker = std::move(maker);
}

void DatabaseManager::observeFields(DatabaseQueue& queue, QuestionFieldObserver observer,
                                    const std::shared_ptr<std::atomic<bool>>& watching)
{
    // Runs after every unit of work on the connection's thread; until watching turns true (or when
    // watching the connection failed) it takes no changes, so the observer hears nothing.
    queue.setAfterEachUnit([observer = std::move(observer), watching](SqlConnection& connection) {
        if (!watching->load())
            return;
        const QList<QuestionFieldChange> changes = QuestionFieldChanges::take(connection);
        if (!changes.isEmpty())
            observer(changes);
    });
}

Result<> DatabaseManager::openDataBase()
{
    const QString path = dataBasePath();
    const QString source = copySourcePath();
    // Both paths must be known: with no source, for example, no refresh is made and a cached key
    // may open the bank directly.
    const bool refresh =
        !path.isEmpty() && !source.isEmpty() && !AccountCopy::isCurrent(source, path);
    if (refresh) {
        // The copy is replaced under its name: what the open queue still has to write goes first.
        closeDataBase();
    }
    std::shared_ptr<DatabaseQueue> queue;
    // True for the direct open; only the background open sets it false until its task ends.
    auto settled = std::make_shared<std::atomic<bool>>(true);
    // Set on the connection's own thread before its first unit of work.
    auto watching = std::make_shared<std::atomic<bool>>(false);
    QuestionFieldObserver observer =
        m_fieldObserverMaker && !path.isEmpty() ? m_fieldObserverMaker() : nullptr;
    const bool observed = bool(observer);
    if (path.isEmpty()) {
        qCInfo(lcManager) << "no current bank to open";
    } else if (const std::optional<QByteArray> key =
                   refresh ? std::nullopt : BankKeyCache::knownKeyFor(path, m_passphrase)) {
        queue = DatabaseQueue::open(path, *key, m_options);
        if (queue) {
            // Statement caching and watching are set up before the observer is installed, so its
            // first call already sees the watch state.
            queue->runWithConnection([observed, watching](SqlConnection& connection) {
                connection.setShouldCacheStatements(true);
                watching->store(observed && QuestionFieldChanges::watch(connection));
            });
            if (observed)
                observeFields(*queue, std::move(observer), watching);
        }
    } else {
        settled->store(false);
        queue = std::make_shared<DatabaseQueue>(
            path,
            std::async(std::launch::async, [path, source, refresh, passphrase = m_passphrase,
                                            options = m_options, settled, observed, watching] {
                // A copy that cannot be made again still holds the account's
                // progress: it is opened as it is.
                if (refresh) {
                    const Result<> made = AccountCopy::refresh(source, path, passphrase);
                    if (!made)
                        qCWarning(lcManager)
                            << "could not bring" << path << "up to date with" << source;
                }
                std::unique_ptr<SqlConnection> connection =
                    SqlConnection::open(path, BankKeyCache::keyFor(path, passphrase), options);
                if (connection) {
                    // Missing indexes are only logged; the connection is still used.
                    if (!BankIndexes::ensure(*connection))
                        qCWarning(lcManager) << "could not add the loaders' indexes to" << path;
                    connection->setShouldCacheStatements(true);
                    watching->store(observed && QuestionFieldChanges::watch(*connection));
                }
                // Set whether or not the connection opened, so waiting for settlement always ends.
                settled->store(true);
                return connection;
            }));
        if (observed)
            observeFields(*queue, std::move(observer), watching);
    }

    // Replaces the previous queue even when this open failed, leaving the manager closed.
    std::lock_guard lock(m_mutex);
    m_queue = queue;
    m_openSettled = std::move(settled);
    m_opened = queue != nullptr;
    if (m_opened)
        return {};
    // An empty path means no subject is chosen; any other failure gets the cannot-open message.
    return Failure{path.isEmpty() ? QStringLiteral("请先选择科目") : cannotOpenMessage()};
}

QString DatabaseManager::cannotOpenMessage()
{
    return QStringLiteral("题库无法打开，请重新选择科目并下载题库");
}

void DatabaseManager::closeDataBase()
{
    std::shared_ptr<DatabaseQueue> queue;
    {
        std::lock_guard lock(m_mutex);
        // A second close returns here; the queue itself is closed outside the lock so pending
        // writes do not hold the mutex.
        if (!m_opened)
            return;
        m_opened = false;
        queue = m_queue;
    }
    queue->close();
}

bool DatabaseManager::isDatabaseOpened() const
{
    std::lock_guard lock(m_mutex);
    return m_opened;
}

bool DatabaseManager::isOpenSettled() const
{
    std::lock_guard lock(m_mutex);
    return m_openSettled->load();
}

std::shared_ptr<DatabaseQueue> DatabaseManager::databaseQueue() const
{
    std::lock_guard lock(m_mutex);
    return m_queue;
}
