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

// One connection to a SQLCipher database file.
class SqlConnection {
public:
    // Opens the file (read-write, created when its folder exists) and keys the
    // connection with the passphrase before anything else runs. Nothing when
    // opening or keying fails. A wrong passphrase is not noticed here: it
    // shows itself when statements fail. An empty passphrase opens a plain,
    // unencrypted SQLite file.
    static std::unique_ptr<SqlConnection> open(const QString& path, const QByteArray& passphrase);

    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Positional "?" parameters are bound in order; extra arguments are
    // ignored, missing ones make the call fail. Nothing when the statement
    // cannot be prepared or bound.
    std::optional<ResultSet> executeQuery(const QString& sql, const SqlArguments& arguments = {});
    // Runs a statement to its end; false on any failure.
    bool executeUpdate(const QString& sql, const SqlArguments& arguments = {});

    // Keeps prepared statements by SQL text for reuse.
    void setShouldCacheStatements(bool cache);
    bool shouldCacheStatements() const { return m_cacheStatements; }

    QString lastErrorMessage() const;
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
