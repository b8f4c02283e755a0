// orvane-server: the account service and the catalogue service on one address.
#include "server/AccountService.h"
#include "server/AccountStore.h"
#include "server/CatalogueService.h"
#include "server/HttpServer.h"
#include "server/OpenFileLimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

int usage()
{
    QTextStream(stderr)
        << "usage: orvane-server --listen HOST:PORT --data DIR [--public-url URL]\n"
           "                     [--accounts postgresql://…] [--trusted-proxy ADDRESS]\n"
           "                     [--connections-per-address N] [--sign-ins-per-minute N]\n"
           "                     [--registrations-per-hour N]\n"
           "  PORT 0 picks a free port; links in the catalogue point at URL when given,\n"
           "  else at the address the service listens on.\n"
           "  Accounts are kept in DIR/accounts.db unless a PostgreSQL URI is given.\n"
           "  Requests from the trusted proxy (nginx in front) name their client in X-Real-IP.\n"
           "  One client address holds at most N connections (default 32), signs in at most\n"
           "  N times a minute (default 120) and registers at most N accounts an hour\n"
           "  (default 60), in bursts of a twelfth of that (at least 20 and 5).\n"
           "  --bytes-per-second N sends each archive no faster than N.\n";
    return 2;
}

// n a period, in bursts of up to a twelfth of that, and at least `burst`.
RateLimiter::Rate rate(qint64 n, std::chrono::milliseconds period, int burst)
{
    return {int(std::max<qint64>(burst, std::min<qint64>(n / 12, 1'000'000))), period / n};
}

// Raises the open-file limit to what the connection limit needs; where the
// hard limit is lower, takes fewer connections rather than run out of files.
void fitOpenFiles(HttpServer::Limits& limits)
{
    const std::size_t available = OpenFileLimit::raiseTo(HttpServer::filesNeeded(limits));
    if (available >= HttpServer::filesNeeded(limits))
        return;
    limits.maxConnections = std::max<std::size_t>(1, HttpServer::connectionsFitting(available));
    QTextStream(stderr) << "orvane-server: " << available << " open files allowed; serving at most "
                        << limits.maxConnections << " connections\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString listen;
    QString data;
    QString accountsLocation;
    QString trustedProxy;
    CatalogueService::Options catalogueOptions;
    AccountService::Options accountOptions;
    HttpServer::Limits limits = HttpServer::defaultLimits();
    const QStringList args = app.arguments().mid(1);
    const auto positive = [&args](qsizetype i, qint64& value) {
        bool ok = false;
        value = args.at(i).toLongLong(&ok);
        return ok && value > 0 && value <= 1'000'000'000;
    };
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        qint64 n = 0;
        if (args.at(i) == u"--listen")
            listen = args.at(i + 1);
        else if (args.at(i) == u"--data")
            data = args.at(i + 1);
        else if (args.at(i) == u"--public-url")
            catalogueOptions.publicBaseUrl = args.at(i + 1);
        else if (args.at(i) == u"--accounts")
            accountsLocation = args.at(i + 1);
        else if (args.at(i) == u"--trusted-proxy")
            trustedProxy = args.at(i + 1);
        else if (args.at(i) == u"--bytes-per-second")
            catalogueOptions.bytesPerSecond = args.at(i + 1).toLongLong();
        else if (args.at(i) == u"--connections-per-address" && positive(i + 1, n))
            limits.maxConnectionsPerAddress = std::size_t(n);
        else if (args.at(i) == u"--sign-ins-per-minute" && positive(i + 1, n))
            accountOptions.signIns = rate(n, std::chrono::minutes(1), 20);
        else if (args.at(i) == u"--registrations-per-hour" && positive(i + 1, n))
            accountOptions.registrations = rate(n, std::chrono::hours(1), 5);
        else
            return usage();
    }
    const qsizetype colon = listen.lastIndexOf(u':');
    bool portOk = false;
    const int port = colon > 0 ? listen.mid(colon + 1).toInt(&portOk) : 0;
    if (args.size() % 2 != 0 || data.isEmpty() || !portOk || port < 0 || port > 65535)
        return usage();
    QString host = listen.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);

    if (!QDir().mkpath(data)) {
        QTextStream(stderr) << "orvane-server: cannot create " << data << "\n";
        return 1;
    }
    if (accountsLocation.isEmpty())
        accountsLocation = QDir(data).filePath(QStringLiteral("accounts.db"));
    std::unique_ptr<AccountStore> accounts = AccountStore::open(accountsLocation);
    if (!accounts) {
        QTextStream(stderr) << "orvane-server: cannot open the account store\n";
        return 1;
    }

    fitOpenFiles(limits);
    HttpServer::Routes routes;
    AccountService accountService(*accounts, accountOptions);
    accountService.install(routes);
    CatalogueService catalogueService(data, catalogueOptions);
    catalogueService.install(routes);
    HttpServer server(limits, std::move(routes), trustedProxy.toStdString());

    const int bound = server.listen(host.toStdString(), port);
    if (bound <= 0) {
        QTextStream(stderr) << "orvane-server: cannot listen on " << listen << "\n";
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    server.stopOnSignals({SIGTERM, SIGINT});
    const QString shown = host.contains(u':') ? u'[' + host + u']' : host;
    std::printf("listening on http://%s:%d\n", shown.toUtf8().constData(), bound);
    std::fflush(stdout);
    server.start();
    server.wait();
    return 0;
}
