#pragma once

#include <QString>

#include <memory>

struct SqlStatement;

// The rows of one executed query. Columns are read as text by result-column
// name (any case) or by position; NULL and unknown columns read as a null
// QString. Closing (or destroying) the set releases its statement.
class ResultSet {
public:
    explicit ResultSet(std::shared_ptr<SqlStatement> statement);
    ~ResultSet();
    ResultSet(ResultSet&& other) noexcept;
    ResultSet& operator=(ResultSet&& other) noexcept;
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    // Steps to the next row; false at the end or on an error.
    bool next();
    // Whether stepping stopped on an error rather than at the end of the rows.
    bool failed() const { return m_failed; }
    QString stringForColumn(const QString& name) const;
    QString stringForColumnIndex(int index) const;
    // The column as an integer, as SQLite converts it; 0 for NULL and unknown columns.
    qint64 integerForColumnIndex(int index) const;
    qint64 integerForColumn(const QString& name) const;
    bool columnIsNull(const QString& name) const;
    int columnCount() const;
    QString columnName(int index) const;
    void close();

private:
    int indexOf(const QString& name) const;

    std::shared_ptr<SqlStatement> m_statement;
    bool m_failed = false;
};
