#pragma once

#include <QHash>
#include <QString>

struct sqlite3_stmt;

// One prepared statement with its result columns by lower-cased name.
// Shared between the connection's cache and the result set reading it.
struct SqlStatement {
    SqlStatement(sqlite3_stmt* handle, QString sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // Clears bindings and rewinds, ready for the next execution.
    void reset();

    sqlite3_stmt* handle;
    QString sql;
    QHash<QString, int> columnByName; // first column of each name wins
    bool inUse = false;
};
