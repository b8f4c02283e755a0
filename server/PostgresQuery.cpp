#include "server/PostgresQuery.h"

Q_LOGGING_CATEGORY(lcPostgres, "orvane.server.postgres")

PGconn* PostgresQuery::connect(const QString& uri)
{
    PGconn* connection = PQconnectdb(uri.toUtf8().constData());
    if (PQstatus(connection) != CONNECTION_OK) {
        // The message names the host, never the password.
        qCWarning(lcPostgres) << "cannot connect:" << PQerrorMessage(connection);
        PQfinish(connection);
        return nullptr;
    }
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    return connection;
}
