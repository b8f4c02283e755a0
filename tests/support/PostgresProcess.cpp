/*
 * Starts a private PostgreSQL server in a temporary folder. The constructor finds the newest
 * installed binaries, hands the folder to the service user and runs initdb. It then starts
 * postgres on a free port with its socket in that folder and pings until it answers. Any failing
 * step leaves a reason in m_problem and m_uri empty, so isRunning() stays false. createDatabase
 * opens one short connection a call, shared() keeps one server a test process, and the destructor
 * asks for a fast shutdown before killing.
 */
#include "tests/support/PostgresProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <libpq-fe.h>

#include <signal.h>

namespace {

QString serverBinaries()
{
    // Folder names are sorted as numbers, newest first, so 16 comes before 9; the first folder
    // holding a postgres binary wins, and the result is empty when none does.
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFile::exists(bin + QStringLiteral("/postgres")))
            return bin;
    }
    return {};
}

} // namespace

PostgresProcess::PostgresProcess()
{
    m_binaries = serverBinaries();
    if (m_binaries.isEmpty()) {
        m_problem = QStringLiteral("PostgreSQL server binaries not found under /usr/lib/postgresql "
                                   "(Debian package postgresql)");
        return;
    }
    // Not running as root, forServers hands back a user that switches nothing.
    const std::optional<ServiceUser> user = ServiceUser::forServers({"postgres", "nobody"});
    if (!user) {
        m_problem = QStringLiteral("no unprivileged user to run PostgreSQL as");
        return;
    }
    m_user = *user;
    // initdb runs as that user and writes inside the folder, so the folder must be theirs first.
    if (!m_user.takeOver(m_folder.path())) {
        m_problem = QStringLiteral("cannot hand the data folder to the server's user");
        return;
    }
    const QString data = m_folder.filePath(QStringLiteral("data"));
    QString output;
    // Trust authentication for the orvane role lets later connections go without a password;
    // --no-sync skips flushing the new cluster to disk.
    if (!runAs(m_binaries + QStringLiteral("/initdb"),
               {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("orvane"),
                QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                QStringLiteral("--no-sync")},
               &output)) {
        m_problem = QStringLiteral("initdb failed: ") + output;
        return;
    }
    m_port = freeLocalPort();
    m_server.setProgram(m_binaries + QStringLiteral("/postgres"));
    m_server.setArguments({QStringLiteral("-D"), data, QStringLiteral("-k"), m_folder.path(),
                           QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-c"),
                           QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("-c"),
                           QStringLiteral("fsync=off"), QStringLiteral("-c"),
                           QStringLiteral("log_min_messages=fatal")});
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // If this process dies, SIGINT reaches the server, which makes it shut down fast.
    m_server.setChildProcessModifier(m_user.childSetup(SIGINT));
    m_server.start();
    m_server.waitForStarted(10000);
    const QString uri = QStringLiteral("postgresql://orvane@127.0.0.1:%1/postgres").arg(m_port);
    QDeadlineTimer deadline(30000);
    // Pings every 50 ms for up to 30 s, and gives up early once the server process has exited.
    while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
        if (PQping(uri.toUtf8().constData()) == PQPING_OK) {
            m_uri = uri;
            return;
        }
        QThread::msleep(50);
    }
    m_problem = QStringLiteral("the PostgreSQL server did not start");
}

PostgresProcess::~PostgresProcess()
{
    if (m_server.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_server.processId()), SIGINT); // fast shutdown
        // Ten seconds for the shutdown, then SIGKILL.
        if (!m_server.waitForFinished(10000))
            m_server.kill();
    }
}

bool PostgresProcess::runAs(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_folder.path());
    // Runs under the same user switch as the server, so files the program makes belong to that
    // user.
    process.setChildProcessModifier(m_user.childSetup());
    process.start();
    // Two minutes at most: a timeout, a crash or a nonzero exit all count as failure. output still
    // gets whatever was printed.
    const bool ok = process.waitForFinished(120000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return ok;
}

QString PostgresProcess::createDatabase(const QString& name) const
{
    if (!isRunning())
        return {};
    PGconn* connection = PQconnectdb(m_uri.toUtf8().constData());
    // The double quotes make the name an identifier exactly as given, case kept.
    const QByteArray sql = "CREATE DATABASE \"" + name.toUtf8() + '"';
    PGresult* result = PQexec(connection, sql.constData());
    // A failed connection also gives a status other than command OK, so the call returns an empty
    // URI.
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    PQfinish(connection);
    // Same role, host and port as the server's URI, with the new database as the path.
    return ok ? QStringLiteral("postgresql://orvane@127.0.0.1:%1/%2").arg(m_port).arg(name)
              : QString();
}

namespace {
PostgresProcess* sharedServer = nullptr;
}

PostgresProcess& PostgresProcess::shared()
{
    if (!sharedServer) {
        // Construction never throws; callers check isRunning() and problem().
        sharedServer = new PostgresProcess;
        // Stopped while the application object still exists (QProcess needs it).
        qAddPostRoutine([] {
            delete sharedServer;
            sharedServer = nullptr;
        });
    }
    return *sharedServer;
}
