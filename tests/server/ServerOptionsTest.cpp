#include "server/ServerOptions.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

QStringList line(std::initializer_list<const char*> words)
{
    QStringList arguments{QStringLiteral("orvane-server")};
    for (const char* word : words)
        arguments << QString::fromUtf8(word);
    return arguments;
}

TEST(ServerOptionsTest, GoodLinesAreReadAsMeant)
{
    const ServerOptions::Parsed minimal =
        ServerOptions::parse(line({"--listen", "127.0.0.1:0", "--data", "/srv/orvane"}));
    ASSERT_EQ(minimal.outcome, ServerOptions::Outcome::Serve) << minimal.text.toStdString();
    EXPECT_EQ(minimal.options.host, u"127.0.0.1");
    EXPECT_EQ(minimal.options.port, 0);
    EXPECT_EQ(minimal.options.dataFolder, u"/srv/orvane");
    EXPECT_TRUE(minimal.options.accountsLocation.isEmpty());
    EXPECT_TRUE(minimal.options.trustedProxy.isEmpty());
    EXPECT_EQ(minimal.options.catalogue.bytesPerSecond, -1) << "no cap unless asked";
    EXPECT_EQ(minimal.options.limits.maxConnectionsPerAddress,
              HttpServer::Limits{}.maxConnectionsPerAddress);

    const ServerOptions::Parsed full = ServerOptions::parse(
        line({"--listen", "[::1]:8080", "--data", "d", "--public-url", "https://example.org/o",
              "--accounts", "postgresql:///orvane", "--trusted-proxy", "10.0.0.1",
              "--connections-per-address", "7", "--sign-ins-per-minute", "600",
              "--registrations-per-hour", "12", "--bytes-per-second=50000"}));
    ASSERT_EQ(full.outcome, ServerOptions::Outcome::Serve) << full.text.toStdString();
    const ServerOptions& o = full.options;
    EXPECT_EQ(o.host, u"::1") << "brackets off an IPv6 address";
    EXPECT_EQ(o.port, 8080);
    EXPECT_EQ(o.catalogue.publicBaseUrl, u"https://example.org/o");
    EXPECT_EQ(o.accountsLocation, u"postgresql:///orvane");
    EXPECT_EQ(o.trustedProxy, u"10.0.0.1");
    EXPECT_EQ(o.limits.maxConnectionsPerAddress, 7u);
    EXPECT_EQ(o.accounts.signIns.burst, 50) << "a twelfth of 600";
    EXPECT_EQ(o.accounts.signIns.refillEvery, std::chrono::milliseconds(100));
    EXPECT_EQ(o.accounts.registrations.burst, 5) << "never fewer than 5";
    EXPECT_EQ(o.accounts.registrations.refillEvery, std::chrono::minutes(5));
    EXPECT_EQ(o.catalogue.bytesPerSecond, 50000);
}

TEST(ServerOptionsTest, BadLinesFailSayingWhy)
{
    const struct {
        const char* name;
        QStringList arguments;
        const char* says;
    } cases[] = {
        {"nothing", line({}), "--listen"},
        {"unknown_option", line({"--listen", "127.0.0.1:0", "--data", "d", "--cut-after", "9"}),
         "Unknown option 'cut-after'"},
        {"missing_value", line({"--data", "d", "--listen"}), "Missing value after '--listen'"},
        {"no_data", line({"--listen", "127.0.0.1:0"}), "--data"},
        {"no_port", line({"--listen", "127.0.0.1", "--data", "d"}), "HOST:PORT"},
        {"port_too_large", line({"--listen", "127.0.0.1:65536", "--data", "d"}), "HOST:PORT"},
        {"stray_argument", line({"--listen", "127.0.0.1:0", "--data", "d", "extra"}),
         "Unexpected argument 'extra'"},
        {"proxy_not_an_address",
         line({"--listen", "127.0.0.1:0", "--data", "d", "--trusted-proxy", "nginx"}),
         "--trusted-proxy"},
        {"zero_connections",
         line({"--listen", "127.0.0.1:0", "--data", "d", "--connections-per-address", "0"}),
         "--connections-per-address"},
        {"rate_not_a_number",
         line({"--listen", "127.0.0.1:0", "--data", "d", "--sign-ins-per-minute", "many"}),
         "--sign-ins-per-minute"},
        {"negative_rate",
         line({"--listen", "127.0.0.1:0", "--data", "d", "--bytes-per-second", "-5"}),
         "--bytes-per-second"},
    };
    for (const auto& c : cases) {
        const ServerOptions::Parsed parsed = ServerOptions::parse(c.arguments);
        EXPECT_EQ(parsed.outcome, ServerOptions::Outcome::Error) << c.name;
        EXPECT_TRUE(parsed.text.contains(QString::fromUtf8(c.says)))
            << c.name << ": " << parsed.text.toStdString();
    }
}

struct ProcessRun {
    int exitCode;
    QString out;
    QString err;
};

ProcessRun runServer(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(ORVANE_SERVER_EXE), arguments);
    process.waitForFinished(10000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(ServerOptionsTest, TheExecutableHelpsAndRefuses)
{
    const ProcessRun help = runServer({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--listen", "--data", "--public-url", "--accounts", "--trusted-proxy",
          "--connections-per-address", "--sign-ins-per-minute", "--registrations-per-hour",
          "--bytes-per-second", "--version"})
        EXPECT_TRUE(help.out.contains(QString::fromLatin1(option))) << option;

    const ProcessRun version = runServer({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("orvane-server ")))
        << version.out.toStdString();

    const ProcessRun unknown = runServer(
        {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data"),
         QStringLiteral("/nonexistent/x"), QStringLiteral("--frobnicate")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("Unknown option 'frobnicate'")))
        << unknown.err.toStdString();
    EXPECT_TRUE(unknown.out.isEmpty()) << "never started";
}

} // namespace
