// orvane-server: the account, catalogue and progress sync services on one address.
#include "server/AccountService.h"
#include "server/AccountStore.h"
#include "server/CatalogueService.h"
#include "server/HttpServer.h"
#include "server/OpenFileLimit.h"
#include "server/ProgressStore.h"
#include "server/ServerOptions.h"
#include "server/SessionTokens.h"
#include "server/SyncService.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

// Raises the open-file limit to what the connection limit needs; where the
// hard limit is lower, takes fewer connections rather than run out of files.
void fitOpenFiles(HttpServer::Limits& limits)
{
    // raiseTo returns the limit actually in force, which falls short of the need when the hard
    // limit is lower.
    const std::size_t available = OpenFileLimit::raiseTo(HttpServer::filesNeeded(limits));
    if (available >= HttpServer::filesNeeded(limits))
        return;
    // Connections shrink to what the available files can carry, but never below one, so the server
    // still accepts something.
    limits.maxConnections = std::max<std::size_t>(1, HttpServer::connectionsFitting(available));
    QTextStream(stderr) << "orvane-server: " << available << " open files allowed; serving at most "
                        << limits.maxConnections << " connections\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ServerOptions::Parsed parsed = ServerOptions::parse(app.arguments());
    // Help and Version print and exit with 0, Error prints a hint and exits with 2; only Serve
    // goes on.
    switch (parsed.outcome) {
    case ServerOptions::Outcome::Help:
    case ServerOptions::Outcome::Version: QTextStream(stdout) << parsed.text; return 0;
    case ServerOptions::Outcome::Error:
        QTextStream(stderr) << "orvane-server: " << parsed.text
                            << "\nTry 'orvane-server --help' for the options.\n";
        return 2;
    case ServerOptions::Outcome::Serve: break;
    }
    ServerOptions& options = parsed.options;

    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(options.dataFolder)) {
        QTextStream(stderr) << "orvane-server: cannot create " << options.dataFolder << "\n";
        return 1;
    }
    // Without a configured location the accounts file lives in the data folder; the progress store
    // is opened from that same location.
    if (options.accountsLocation.isEmpty())
        options.accountsLocation = QDir(options.dataFolder).filePath(QStringLiteral("accounts.db"));
    std::unique_ptr<AccountStore> accounts = AccountStore::open(options.accountsLocation);
    if (!accounts) {
        QTextStream(stderr) << "orvane-server: cannot open the account store\n";
        return 1;
    }
    std::unique_ptr<ProgressStore> progress = ProgressStore::open(options.accountsLocation);
    if (!progress) {
        QTextStream(stderr) << "orvane-server: cannot open the progress store\n";
        return 1;
    }

    // The limits are fitted before HttpServer receives them, so the server is built with the
    // reduced connection count.
    fitOpenFiles(options.limits);
    HttpServer::Routes routes;
    // The services are declared before the server, so they are destroyed after it and the routes'
    // captured this pointers outlive it; sessions is shared by the account and sync services.
    SessionTokens sessions(*accounts);
    AccountService accountService(*accounts, sessions, options.accounts);
    accountService.install(routes);
    SyncService syncService(sessions, *progress, options.sync);
    syncService.install(routes);
    CatalogueService catalogueService(options.dataFolder, options.catalogue);
    catalogueService.install(routes);
    HttpServer server(options.limits, std::move(routes), options.trustedProxy.toStdString());

    const int bound = server.listen(options.host.toStdString(), options.port);
    // listen returns the port actually bound, and that port, not options.port, is printed.
    if (bound <= 0) {
        QTextStream(stderr) << "orvane-server: cannot listen on " << options.listen << "\n";
        return 1;
    }
    server.stopOnSignals({SIGTERM, SIGINT});
    // A host containing a colon is an IPv6 address and is bracketed for the URL: ::1 is shown as
    // [::1].
    const QString shown = options.host.contains(u':') ? u'[' + options.host + u']' : options.host;
    std::printf("listening on http://%s:%d\n", shown.toUtf8().constData(), bound);
    // Flushing makes the line visible to a process reading stdout before serving blocks.
    std::fflush(stdout);
    server.start();
    // wait blocks until the server stops; SIGTERM and SIGINT were registered above to stop it.
    server.wait();
    return 0;
}
