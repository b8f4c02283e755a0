#pragma once

#include <QByteArray>
#include <QLoggingCategory>

#include <libpq-fe.h>

#include <array>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcPostgres)

// libpq statements with text parameters only: values never become SQL text.
namespace PostgresQuery {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

template <std::size_t N>
Result execute(PGconn* connection, const char* sql, const std::array<QByteArray, N>& values)
{
    std::array<const char*, N> pointers{};
    for (std::size_t i = 0; i < N; ++i)
        pointers[i] = values[i].constData();
    return Result(
        PQexecParams(connection, sql, int(N), nullptr, pointers.data(), nullptr, nullptr, 0),
        &PQclear);
}

// Several statements at once, without parameters.
inline Result executeScript(PGconn* connection, const char* sql)
{
    return Result(PQexec(connection, sql), &PQclear);
}

inline bool succeeded(const Result& result)
{
    const ExecStatusType status = PQresultStatus(result.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Opens a connection that keeps notices ("… already exists, skipping") to
// itself; null, with a warning naming the host and never the password, when
// it cannot connect.
PGconn* connect(const QString& uri);

} // namespace PostgresQuery
