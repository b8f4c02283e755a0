#include "server/ServerOptions.h"

#include <QCommandLineParser>

#include <boost/asio/ip/address.hpp>

#include <algorithm>

namespace {

constexpr qint64 kMaxCount = 1'000'000'000;

// n a period, in bursts of up to a twelfth of that, and at least `burst`.
RateLimiter::Rate rate(qint64 n, std::chrono::milliseconds period, int burst)
{
    return {int(std::max<qint64>(burst, std::min<qint64>(n / 12, 1'000'000))), period / n};
}

bool isAddress(const QString& text)
{
    boost::system::error_code error;
    boost::asio::ip::make_address(text.toStdString(), error);
    return !error;
}

ServerOptions::Parsed failure(const QString& why)
{
    return {ServerOptions::Outcome::Error, {}, why};
}

} // namespace

ServerOptions::Parsed ServerOptions::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The account, catalogue and progress sync services on one address.\n"
        "Links in the catalogue point at --public-url when given, else at the address\n"
        "the service listens on. Accounts, their sessions and their progress are kept\n"
        "in DIR/accounts.db and DIR/progress.db unless a PostgreSQL URI is given.\n"
        "One client address holds at most N connections, signs in at most N times a\n"
        "minute and registers at most N accounts an hour, in bursts of a twelfth of\n"
        "that (at least 20 and 5); an account syncs at most N times a minute (bursts\n"
        "of at least 120)."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Where to listen; PORT 0 picks a free port."),
                                    QStringLiteral("HOST:PORT"));
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("The data folder: catalogue, archives, accounts."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption publicUrl(QStringLiteral("public-url"),
                                       QStringLiteral("The base of the catalogue's links."),
                                       QStringLiteral("URL"));
    const QCommandLineOption accounts(
        QStringLiteral("accounts"),
        QStringLiteral("Keep accounts and progress in this PostgreSQL database."),
        QStringLiteral("postgresql://…"));
    const QCommandLineOption trustedProxy(
        QStringLiteral("trusted-proxy"),
        QStringLiteral("Requests from this address (nginx in front) name their client in "
                       "X-Real-IP."),
        QStringLiteral("ADDRESS"));
    const QCommandLineOption perAddress(QStringLiteral("connections-per-address"),
                                        QStringLiteral("Connections one client holds (32)."),
                                        QStringLiteral("N"));
    const QCommandLineOption signIns(QStringLiteral("sign-ins-per-minute"),
                                     QStringLiteral("Sign-ins per client a minute (120)."),
                                     QStringLiteral("N"));
    const QCommandLineOption registrations(QStringLiteral("registrations-per-hour"),
                                           QStringLiteral("Registrations per client an hour (60)."),
                                           QStringLiteral("N"));
    const QCommandLineOption syncRequests(
        QStringLiteral("sync-requests-per-minute"),
        QStringLiteral("Progress sync requests per account a minute (240)."), QStringLiteral("N"));
    const QCommandLineOption bytesPerSecond(
        QStringLiteral("bytes-per-second"),
        QStringLiteral("Send each archive no faster than this (no cap by default)."),
        QStringLiteral("N"));
    parser.addOptions({listen, data, publicUrl, accounts, trustedProxy, perAddress, signIns,
                       registrations, syncRequests, bytesPerSecond});

    if (!parser.parse(arguments))
        return failure(parser.errorText());
    if (parser.isSet(help))
        return {Outcome::Help, {}, parser.helpText()};
    if (parser.isSet(version))
        return {Outcome::Version,
                {},
                QStringLiteral("orvane-server %1\n").arg(QStringLiteral(ORVANE_SERVICE_VERSION))};
    if (!parser.positionalArguments().isEmpty())
        return failure(
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));

    ServerOptions options;
    options.listen = parser.value(listen);
    const qsizetype colon = options.listen.lastIndexOf(u':');
    bool portOk = false;
    options.port = colon > 0 ? options.listen.mid(colon + 1).toInt(&portOk) : 0;
    if (!portOk || options.port < 0 || options.port > 65535)
        return failure(QStringLiteral("--listen needs HOST:PORT, PORT from 0 to 65535."));
    options.host = options.listen.left(colon);
    if (options.host.startsWith(u'[') && options.host.endsWith(u']'))
        options.host = options.host.mid(1, options.host.size() - 2);
    options.dataFolder = parser.value(data);
    if (options.dataFolder.isEmpty())
        return failure(QStringLiteral("--data needs the data folder."));
    options.catalogue.publicBaseUrl = parser.value(publicUrl);
    options.accountsLocation = parser.value(accounts);
    options.trustedProxy = parser.value(trustedProxy);
    if (parser.isSet(trustedProxy) && !isAddress(options.trustedProxy))
        return failure(QStringLiteral("--trusted-proxy needs an IP address."));

    for (const QCommandLineOption* count :
         {&perAddress, &signIns, &registrations, &syncRequests, &bytesPerSecond}) {
        if (!parser.isSet(*count))
            continue;
        bool ok = false;
        const qint64 n = parser.value(*count).toLongLong(&ok);
        if (!ok || n <= 0 || n > kMaxCount)
            return failure(QStringLiteral("--%1 needs a whole number from 1 to %2.")
                               .arg(count->names().first())
                               .arg(kMaxCount));
        if (count == &perAddress)
            options.limits.maxConnectionsPerAddress = std::size_t(n);
        else if (count == &signIns)
            options.accounts.signIns = rate(n, std::chrono::minutes(1), 20);
        else if (count == &registrations)
            options.accounts.registrations = rate(n, std::chrono::hours(1), 5);
        else if (count == &syncRequests)
            options.sync.requests = rate(n, std::chrono::minutes(1), 120);
        else
            options.catalogue.bytesPerSecond = n;
    }
    return {Outcome::Serve, std::move(options), {}};
}
