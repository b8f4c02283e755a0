/*
 * Keeps each account's progress changes as rows of one SQLite table, where an autoincrement seq
 * numbers the rows and serves as the read cursor. open puts the file beside the account store,
 * limits it to its owner, and creates the table and its read index on first use. append runs
 * insertAll inside one immediate transaction under the mutex, so a batch is stored whole or not at
 * all, and counts new rows apart from ones already stored. changesSince reads rows after a cursor
 * in seq order, also under the mutex, because one connection serves every worker.
 */
#include "server/SqliteProgressStore.h"

#include "server/OwnerOnlyFile.h"

#include <QDir>
#include <QFileInfo>

std::unique_ptr<SqliteProgressStore> SqliteProgressStore::open(const QString& accountsPath)
{
    // Only the folder of the accounts path is used: "/data/accounts.db" gives "/data/progress.db".
    const QString path = QFileInfo(accountsPath).dir().filePath(QStringLiteral("progress.db"));
    // The open stops here when makeOwnerOnly reports false, before SQLite touches the file.
    if (!makeOwnerOnly(path))
        return nullptr;
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, QByteArray());
    // UNIQUE (account, changeId) is what lets insertAll skip a change the account already stored,
    // and AUTOINCREMENT keeps seq from reusing the numbers of deleted rows, so a client's cursor
    // stays valid; the index matches changesSince's filter and order.
    if (!db ||
        !db->executeUpdate(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS progress_change (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
            "account TEXT NOT NULL, subject TEXT NOT NULL, changeId TEXT NOT NULL, device TEXT "
            "NOT NULL, counter INTEGER NOT NULL, time INTEGER NOT NULL, kind TEXT NOT NULL, "
            "key TEXT NOT NULL, value TEXT NOT NULL, UNIQUE (account, changeId))")) ||
        !db->executeUpdate(
            QStringLiteral("CREATE INDEX IF NOT EXISTS progress_change_read ON progress_change "
                           "(account, subject, seq)")))
        return nullptr;
    // insertAll runs the same insert once per change, so reusing prepared statements saves a parse
    // per row.
    db->setShouldCacheStatements(true);
    return std::unique_ptr<SqliteProgressStore>(new SqliteProgressStore(std::move(db)));
}

SqliteProgressStore::SqliteProgressStore(std::unique_ptr<SqlConnection> db) : m_db(std::move(db)) {}

std::optional<ProgressStore::Appended>
SqliteProgressStore::append(const QString& account, const QString& subject,
                            const std::vector<ProgressChange>& changes)
{
    // The lock is held from begin to commit, so no other worker's statements on the shared
    // connection land inside this transaction.
    std::lock_guard lock(m_mutex);
    // "begin immediate" takes the write lock at once; if it cannot, nothing has been written and
    // nothing is returned.
    if (!m_db->executeUpdate(QStringLiteral("begin immediate")))
        return std::nullopt;
    const std::optional<Appended> appended = insertAll(account, subject, changes);
    // A failed insert or a failed commit rolls back every row of the batch, so counts are never
    // reported for a partial write.
    if (appended && m_db->executeUpdate(QStringLiteral("commit")))
        return appended;
    m_db->executeUpdate(QStringLiteral("rollback"));
    return std::nullopt;
}

std::optional<ProgressStore::Appended>
SqliteProgressStore::insertAll(const QString& account, const QString& subject,
                               const std::vector<ProgressChange>& changes)
{
    Appended appended;
    for (const ProgressChange& change : changes) {
        // "insert or ignore" turns a change whose (account, changeId) is already stored into a
        // no-op instead of an error.
        if (!m_db->executeUpdate(
                QStringLiteral("insert or ignore into progress_change (account, subject, "
                               "changeId, device, counter, time, kind, key, value) values (?, ?, "
                               "?, ?, ?, ?, ?, ?, ?)"),
                {account, subject, change.id, change.device, change.counter, change.time,
                 change.kind, change.key, QString::fromUtf8(change.value)}))
            return std::nullopt;
        // changes() gives the rows the last insert wrote: 1 for a new change, 0 for an ignored
        // one; a batch of three whose second was seen before gives accepted 2, duplicates 1.
        std::optional<ResultSet> inserted = m_db->executeQuery(QStringLiteral("select changes()"));
        if (!inserted || !inserted->next())
            return std::nullopt;
        if (inserted->integerForColumnIndex(0) == 1)
            ++appended.accepted;
        else
            ++appended.duplicates;
    }
    return appended;
}

std::optional<std::vector<StoredChange>> SqliteProgressStore::changesSince(const QString& account,
                                                                           const QString& subject,
                                                                           qint64 cursor, int limit)
{
    std::lock_guard lock(m_mutex);
    // Rows strictly after the cursor are read, so cursor 0 starts from the first row, and a page
    // ends at the last seq the caller has seen.
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select seq, changeId, device, counter, time, kind, key, value from "
                       "progress_change where account = ? and subject = ? and seq > ? order by "
                       "seq limit ?"),
        {account, subject, cursor, qint64(limit)});
    if (!rows)
        return std::nullopt;
    std::vector<StoredChange> changes;
    while (rows->next())
        changes.push_back({rows->integerForColumnIndex(0),
                           {rows->stringForColumnIndex(1), rows->stringForColumnIndex(2),
                            rows->integerForColumnIndex(3), rows->integerForColumnIndex(4),
                            rows->stringForColumnIndex(5), rows->stringForColumnIndex(6),
                            rows->stringForColumnIndex(7).toUtf8()}});
    // failed() tells a read error partway through from the normal end of rows, so a cut-short list
    // is not returned as complete.
    if (rows->failed())
        return std::nullopt;
    return changes;
}
