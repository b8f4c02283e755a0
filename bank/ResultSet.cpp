#include "bank/ResultSet.h"

#include "bank/SqlStatement.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

ResultSet::ResultSet(std::shared_ptr<SqlStatement> statement) : m_statement(std::move(statement)) {}

ResultSet::~ResultSet()
{
    close();
}

ResultSet::ResultSet(ResultSet&& other) noexcept
    : m_statement(std::move(other.m_statement)), m_failed(other.m_failed)
{
}

ResultSet& ResultSet::operator=(ResultSet&& other) noexcept
{
    if (this != &other) {
        close();
        m_statement = std::move(other.m_statement);
        m_failed = other.m_failed;
    }
    return *this;
}

bool ResultSet::next()
{
    if (!m_statement || m_failed)
        return false;
    const int rc = sqlite3_step(m_statement->handle);
    m_failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    return rc == SQLITE_ROW;
}

int ResultSet::indexOf(const QString& name) const
{
    return m_statement ? m_statement->columnByName.value(name.toLower(), -1) : -1;
}

QString ResultSet::stringForColumnIndex(int index) const
{
    if (!m_statement || index < 0 || index >= sqlite3_column_count(m_statement->handle) ||
        sqlite3_column_type(m_statement->handle, index) == SQLITE_NULL)
        return QString();
    const auto* text =
        reinterpret_cast<const char*>(sqlite3_column_text(m_statement->handle, index));
    const int bytes = sqlite3_column_bytes(m_statement->handle, index);
    if (!text || bytes == 0)
        return QStringLiteral(""); // an empty value, not a missing one
    return QString::fromUtf8(text, bytes);
}

qint64 ResultSet::integerForColumnIndex(int index) const
{
    if (!m_statement || index < 0 || index >= sqlite3_column_count(m_statement->handle))
        return 0;
    return sqlite3_column_int64(m_statement->handle, index);
}

qint64 ResultSet::integerForColumn(const QString& name) const
{
    return integerForColumnIndex(indexOf(name));
}

QString ResultSet::stringForColumn(const QString& name) const
{
    return stringForColumnIndex(indexOf(name));
}

bool ResultSet::columnIsNull(const QString& name) const
{
    const int index = indexOf(name);
    return index < 0 || sqlite3_column_type(m_statement->handle, index) == SQLITE_NULL;
}

int ResultSet::columnCount() const
{
    return m_statement ? sqlite3_column_count(m_statement->handle) : 0;
}

QString ResultSet::columnName(int index) const
{
    if (!m_statement || index < 0 || index >= columnCount())
        return QString();
    return QString::fromUtf8(sqlite3_column_name(m_statement->handle, index));
}

void ResultSet::close()
{
    if (!m_statement)
        return;
    m_statement->reset();
    m_statement->inUse = false;
    m_statement.reset();
}
