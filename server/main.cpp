// orvane-server: the account service and the catalogue service on one address.
#include "server/AccountService.h"
#include "server/AccountStore.h"
#include "server/CatalogueService.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kStopGrace{300};

// SIGTERM and SIGINT are taken by one thread that stops the server; every
// other thread has them blocked. Idle keep-alive connections would hold the
// stop for their whole time-out, so after a short grace the process ends:
// every write of the service is already committed by then.
std::thread stopOnSignals(httplib::Server& server)
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return std::thread([&server, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
        std::this_thread::sleep_for(kStopGrace);
        std::_Exit(0);
    });
}

int usage()
{
    QTextStream(stderr)
        << "usage: orvane-server --listen HOST:PORT --data DIR [--public-url URL]\n"
           "  PORT 0 picks a free port; links in the catalogue point at URL when given,\n"
           "  else at the address a request came in on.\n"
           "  --cut-after BYTES (tests) ends every archive transfer after BYTES bytes;\n"
           "  --bytes-per-second N (tests, demos) sends archives no faster than N.\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString listen;
    QString data;
    CatalogueService::Options catalogueOptions;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args.at(i) == u"--listen")
            listen = args.at(i + 1);
        else if (args.at(i) == u"--data")
            data = args.at(i + 1);
        else if (args.at(i) == u"--public-url")
            catalogueOptions.publicBaseUrl = args.at(i + 1);
        else if (args.at(i) == u"--cut-after")
            catalogueOptions.cutAfterBytes = args.at(i + 1).toLongLong();
        else if (args.at(i) == u"--bytes-per-second")
            catalogueOptions.bytesPerSecond = args.at(i + 1).toLongLong();
        else
            return usage();
    }
    const qsizetype colon = listen.lastIndexOf(u':');
    bool portOk = false;
    const int port = colon > 0 ? listen.mid(colon + 1).toInt(&portOk) : 0;
    if (args.size() % 2 != 0 || data.isEmpty() || !portOk || port < 0 || port > 65535)
        return usage();
    const std::string host = listen.left(colon).toStdString();

    if (!QDir().mkpath(data)) {
        QTextStream(stderr) << "orvane-server: cannot create " << data << "\n";
        return 1;
    }
    std::unique_ptr<AccountStore> accounts =
        AccountStore::open(QDir(data).filePath(QStringLiteral("accounts.db")));
    if (!accounts) {
        QTextStream(stderr) << "orvane-server: cannot open the account store in " << data << "\n";
        return 1;
    }

    httplib::Server server;
    // Replies go out at once: without this, every later request on a
    // kept-alive connection waits for the peer's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    std::thread signalWatcher = stopOnSignals(server);
    signalWatcher.detach();
    AccountService accountService(*accounts);
    accountService.install(server);
    CatalogueService catalogueService(data, catalogueOptions);
    catalogueService.install(server);
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty())
            response.set_content("not found", "text/plain; charset=utf-8");
    });

    const int bound =
        port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        QTextStream(stderr) << "orvane-server: cannot listen on " << listen << "\n";
        return 1;
    }
    std::printf("listening on http://%s:%d\n", host.c_str(), bound);
    std::fflush(stdout);

    return server.listen_after_bind() ? 0 : 1;
}
