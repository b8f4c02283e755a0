#include "bank/SqlConnection.h"

#include "bank/SqlStatement.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

Q_LOGGING_CATEGORY(lcSql, "orvane.bank.sql")

SqlStatement::SqlStatement(sqlite3_stmt* statementHandle, QString statementSql)
    : handle(statementHandle), sql(std::move(statementSql))
{
    // A column taken from a table is found by its plain name even where this
    // SQLite reports it as "alias.name" (it does so for queries that select
    // from a subquery).
    static const QRegularExpression qualified(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\.([A-Za-z_][A-Za-z0-9_]*)$"));
    const int count = sqlite3_column_count(handle);
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(handle, i)).toLower();
        const QRegularExpressionMatch match = qualified.match(name);
        const QString plain = match.hasMatch() ? match.captured(1) : name;
        if (!columnByName.contains(plain))
            columnByName.insert(plain, i);
    }
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(handle);
}

void SqlStatement::reset()
{
    sqlite3_reset(handle);
    sqlite3_clear_bindings(handle);
}

namespace {

bool isBusy(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

} // namespace

std::unique_ptr<SqlConnection> SqlConnection::open(const QString& path,
                                                   const QByteArray& passphrase,
                                                   const Options& options, SqlOpenFailure* failure)
{
    SqlOpenFailure ignored;
    SqlOpenFailure& why = failure ? *failure : ignored;
    why = SqlOpenFailure::Unreadable;
    sqlite3* db = nullptr;
    const int opened = sqlite3_open(path.toUtf8().constData(), &db);
    if (opened != SQLITE_OK) {
        qCWarning(lcSql) << "cannot open database" << path << sqlite3_errstr(opened);
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Before anything reads: another process may be writing this very file.
    if (options.busyTimeoutMs > 0)
        sqlite3_busy_timeout(db, options.busyTimeoutMs);
    const int keyed = passphrase.isEmpty()
                          ? SQLITE_OK
                          : sqlite3_key(db, passphrase.constData(), int(passphrase.size()));
    if (keyed != SQLITE_OK) {
        qCWarning(lcSql) << "cannot key database" << path << sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        return nullptr;
    }
    if (options.pageCacheKiB > 0) {
        const QByteArray pragma =
            "PRAGMA cache_size = -" + QByteArray::number(options.pageCacheKiB);
        sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
    }
    // The first read of the schema decrypts page 1: a key that does not fit
    // (or a file that is no database) shows itself here, not in later queries.
    const int read =
        sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    if (read != SQLITE_OK) {
        if (isBusy(sqlite3_extended_errcode(db))) {
            why = SqlOpenFailure::Busy;
            qCWarning(lcSql) << "database stayed locked by another connection" << path;
        } else {
            qCWarning(lcSql) << "cannot read database" << path
                             << "(wrong key, or not a database):" << sqlite3_errmsg(db);
        }
        sqlite3_close_v2(db);
        return nullptr;
    }
    why = SqlOpenFailure::None;
    return std::unique_ptr<SqlConnection>(new SqlConnection(db, path));
}

SqlConnection::SqlConnection(sqlite3* db, QString path) : m_db(db), m_path(std::move(path)) {}

SqlConnection::~SqlConnection()
{
    close();
}

void SqlConnection::close()
{
    if (!m_db)
        return;
    m_cache.clear();
    // Statements still held by open result sets are finalized when those close;
    // close_v2 keeps the handle alive until then.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SqlConnection::setShouldCacheStatements(bool cache)
{
    m_cacheStatements = cache;
    if (!cache)
        m_cache.clear();
}

QString SqlConnection::lastErrorMessage() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("closed");
}

bool SqlConnection::lastErrorWasBusy() const
{
    return m_db && isBusy(sqlite3_extended_errcode(m_db));
}

std::shared_ptr<SqlStatement> SqlConnection::prepare(const QString& sql)
{
    if (!m_db)
        return nullptr;
    if (m_cacheStatements) {
        for (const std::shared_ptr<SqlStatement>& cached : m_cache.value(sql)) {
            if (!cached->inUse)
                return cached;
        }
    }
    sqlite3_stmt* handle = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &handle, nullptr) !=
            SQLITE_OK ||
        !handle) {
        qCWarning(lcSql) << "cannot prepare" << sql << lastErrorMessage();
        sqlite3_finalize(handle);
        return nullptr;
    }
    auto statement = std::make_shared<SqlStatement>(handle, sql);
    if (m_cacheStatements)
        m_cache[sql].append(statement);
    return statement;
}

bool SqlConnection::bind(SqlStatement& statement, const SqlArguments& arguments)
{
    const int parameters = sqlite3_bind_parameter_count(statement.handle);
    if (qsizetype(parameters) > qsizetype(arguments.size())) {
        qCWarning(lcSql) << "too few arguments for" << statement.sql;
        return false;
    }
    for (int i = 0; i < parameters; ++i) {
        const SqlValue& value = arguments[size_t(i)];
        int rc = SQLITE_OK;
        if (const QString* text = std::get_if<QString>(&value); text && text->isNull()) {
            rc = sqlite3_bind_null(statement.handle, i + 1);
        } else if (text) {
            const QByteArray utf8 = text->toUtf8();
            rc = sqlite3_bind_text(statement.handle, i + 1, utf8.constData(), int(utf8.size()),
                                   SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_int64(statement.handle, i + 1, std::get<qint64>(value));
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

bool SqlConnection::hasTable(const QString& name)
{
    std::optional<ResultSet> rows = executeQuery(
        QStringLiteral(
            "select 1 from sqlite_master where type = 'table' and lower(name) = lower(?)"),
        {name});
    return rows && rows->next();
}

std::optional<ResultSet> SqlConnection::executeQuery(const QString& sql,
                                                     const SqlArguments& arguments)
{
    std::shared_ptr<SqlStatement> statement = prepare(sql);
    if (!statement)
        return std::nullopt;
    statement->reset();
    if (!bind(*statement, arguments)) {
        statement->reset();
        return std::nullopt;
    }
    statement->inUse = true;
    return ResultSet(std::move(statement));
}

bool SqlConnection::executeUpdate(const QString& sql, const SqlArguments& arguments)
{
    std::shared_ptr<SqlStatement> statement = prepare(sql);
    if (!statement)
        return false;
    statement->reset();
    if (!bind(*statement, arguments)) {
        statement->reset();
        return false;
    }
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement->handle);
    if (rc != SQLITE_DONE)
        qCWarning(lcSql) << "update failed" << sql << lastErrorMessage();
    statement->reset();
    return rc == SQLITE_DONE;
}
