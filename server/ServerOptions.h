#pragma once

#include "server/AccountService.h"
#include "server/CatalogueService.h"
#include "server/HttpServer.h"
#include "server/SyncService.h"

#include <QString>
#include <QStringList>

// orvane-server's command line (QCommandLineParser), read apart from main so
// that every good and bad line can be tried without starting a service.
class ServerOptions {
public:
    enum class Outcome { Serve, Help, Version, Error };
    struct Parsed;

    // arguments as QCoreApplication::arguments() gives them, program first.
    static Parsed parse(const QStringList& arguments);

    QString listen; // "HOST:PORT" as given, for messages
    QString host;   // an IPv6 address without its brackets
    int port = 0;   // 0: any free port
    QString dataFolder;
    QString accountsLocation; // a PostgreSQL URI; empty for DIR/accounts.db
    QString trustedProxy;     // an IP address, or empty
    HttpServer::Limits limits = HttpServer::defaultLimits();
    CatalogueService::Options catalogue;
    AccountService::Options accounts;
    SyncService::Options sync;
};

struct ServerOptions::Parsed {
    Outcome outcome = Outcome::Error;
    ServerOptions options; // when the outcome is Serve
    QString text;          // the help, the version, or what is wrong
};
