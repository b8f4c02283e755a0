#pragma once

#include "bank/ResultSet.h"
#include "bank/SqlValue.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct sqlite3;
struct SqlStatement;

struct SqlOpenOptions {
    // Page cache of the connection in KiB; 0 keeps the library's default.
    int pageCacheKiB = 0;
    // How long a statement waits for another connection's lock (another
    // process on the same file) before it fails as busy.
    int busyTimeoutMs = 10000;
};

// Why open() gave nothing: the file was locked by another connection for
// longer than the busy timeout (it may well be sound), or it cannot be
// opened or read as a database (missing folder, no permission, a folder,
// junk, a key that does not fit).
enum class SqlOpenFailure { None, Busy, Unreadable };

// One connection to a SQLCipher database file.
class SqlConnection {
public:
    using Options = SqlOpenOptions;

    // Opens the file (read-write, created when its folder exists) and keys the
    // connection with the passphrase before anything else runs, then reads the
    // schema: nothing (with a warning) when opening fails, or when the key does
    // not fit or the file is no database. An empty passphrase opens a plain,
    // unencrypted SQLite file.
    // failure, when given, tells why nothing was opened.
    static std::unique_ptr<SqlConnection> open(const QString& path, const QByteArray& passphrase,
                                               const Options& options = {},
                                               SqlOpenFailure* failure = nullptr);

    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Positional "?" parameters are bound in order; extra arguments are
    // ignored, missing ones make the call fail. Nothing when the statement
    // cannot be prepared or bound.
    std::optional<ResultSet> executeQuery(const QString& sql, const SqlArguments& arguments = {});
    // Runs a statement to its end; false on any failure.
    bool executeUpdate(const QString& sql, const SqlArguments& arguments = {});
    // Whether the database holds a table of that name, in any letter case
    // (tables a bank made before them lacks are looked for so).
    bool hasTable(const QString& name);

    // Keeps prepared statements by SQL text for reuse.
    void setShouldCacheStatements(bool cache);
    bool shouldCacheStatements() const { return m_cacheStatements; }

    QString lastErrorMessage() const;
    // Whether the last statement failed on another connection's lock.
    bool lastErrorWasBusy() const;
    QString path() const { return m_path; }
    bool isOpen() const { return m_db != nullptr; }
    void close();

private:
    SqlConnection(sqlite3* db, QString path);
    std::shared_ptr<SqlStatement> prepare(const QString& sql);
    bool bind(SqlStatement& statement, const SqlArguments& arguments);

    sqlite3* m_db;
    QString m_path;
    bool m_cacheStatements = false;
    QHash<QString, QList<std::shared_ptr<SqlStatement>>> m_cache;
};
