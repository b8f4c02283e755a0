#include "bank/SqlConnection.h"
#include "server/AccountStore.h"
#include "server/SessionTokens.h"
#include "tests/server/StoreParam.h"
#include "tests/support/PostgresProcess.h"
#include "tests/support/RawConnection.h"
#include "tests/support/ServerProcess.h"
#include "workspace/Digest.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/stat.h>

namespace {

// The same service tests on the embedded store and on a shared PostgreSQL one.
class AccountServiceTest : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override
    {
        QStringList arguments;
        if (GetParam() == Store::Postgres) {
            QString uri;
            makePostgresDatabase(QStringLiteral("accounts"), uri);
            if (uri.isEmpty())
                return;
            arguments = QStringList{QStringLiteral("--accounts"), uri};
        }
        // These tests send many requests from one address: the rate limits
        // have tests of their own.
        arguments << QStringLiteral("--sign-ins-per-minute") << QStringLiteral("1000000")
                  << QStringLiteral("--registrations-per-hour") << QStringLiteral("1000000")
                  << m_extraArguments;
        m_server = std::make_unique<ServerProcess>(arguments);
        ASSERT_TRUE(m_server->isRunning());
        const QUrl url(m_server->url());
        m_host = url.host().toStdString();
        m_port = url.port();
    }

    struct Reply {
        int status = 0;
        QString body;
    };

    // From the client a trusted front names, when `from` is given.
    Reply get(const std::string& pathAndQuery, const std::string& from = {})
    {
        httplib::Client client(m_host, m_port);
        httplib::Headers headers;
        if (!from.empty())
            headers.emplace("X-Real-IP", from);
        const httplib::Result result = client.Get(pathAndQuery, headers);
        if (!result)
            return {};
        return {result->status, QString::fromStdString(result->body)};
    }

    Reply registerAccount(const QString& account, const QString& password, const QString& name = {},
                          const std::string& from = {}, const QString& phone = {})
    {
        return get(
            QStringLiteral(
                "/mobile/register.php?command=register&account=%1&md5=%2&name=%3&phone=%4&qq=")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(account)), md5HexDigest(password),
                     QString::fromLatin1(QUrl::toPercentEncoding(name)),
                     QString::fromLatin1(QUrl::toPercentEncoding(phone)))
                .toStdString(),
            from);
    }

    Reply login(const QString& account, const QString& password, const std::string& from = {})
    {
        return get(
            QStringLiteral("/mobile/register.php?command=login&account=%1&md5=%2")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(account)), md5HexDigest(password))
                .toStdString(),
            from);
    }

    QStringList m_extraArguments;

    std::unique_ptr<ServerProcess> m_server;
    std::string m_host;
    int m_port = 0;
};

TEST_P(AccountServiceTest, RegisterThenSignIn)
{
    EXPECT_EQ(registerAccount(QStringLiteral("li_ming"), QStringLiteral("secret1"),
                              QStringLiteral("李明"))
                  .body,
              u"true");
    const Reply signedIn = login(QStringLiteral("li_ming"), QStringLiteral("secret1"));
    EXPECT_EQ(signedIn.status, 200);
    const QJsonArray reply = QJsonDocument::fromJson(signedIn.body.toUtf8()).array();
    ASSERT_EQ(reply.size(), 1) << signedIn.body.toStdString();
    const QJsonObject account = reply.first().toObject();
    EXPECT_EQ(account.value(QStringLiteral("Account")).toString(), u"li_ming");
    EXPECT_EQ(account.value(QStringLiteral("md5")).toString(),
              md5HexDigest(QStringLiteral("secret1")));
    EXPECT_TRUE(SessionTokens::isWellFormed(account.value(QStringLiteral("token")).toString()))
        << "the sign-in opens a session";
    EXPECT_TRUE(
        QDateTime::fromString(account.value(QStringLiteral("expires")).toString(), Qt::ISODate)
            .isValid());
    EXPECT_EQ(login(QStringLiteral("li_ming"), QStringLiteral("wrong")).body, u"[]");
    EXPECT_EQ(login(QStringLiteral("nobody"), QStringLiteral("secret1")).body, u"[]");
    EXPECT_EQ(login(QStringLiteral("LI_MING"), QStringLiteral("secret1")).body, u"[]");
}

TEST_P(AccountServiceTest, RefusalsAreShortChineseTexts)
{
    ASSERT_EQ(registerAccount(QStringLiteral("taken"), QStringLiteral("pw123456")).body, u"true");
    const struct {
        QString account;
        QString password;
        QString name;
        const char* expected;
    } rows[] = {
        {QStringLiteral("taken"), QStringLiteral("other"), {}, "该用户名已被注册"},
        {QStringLiteral("li ming"), QStringLiteral("pw"), {}, "用户名只能是数字字母下划线"},
        {QStringLiteral("李明"), QStringLiteral("pw"), {}, "用户名只能是数字字母下划线"},
        {QStringLiteral("a&command=login"), QStringLiteral("pw"), {}, "用户名只能是数字字母下划线"},
        {QStringLiteral("long_name"), QStringLiteral("pw"), QString(100, u'名'), "填写的信息过长"},
        {QStringLiteral("nul_name"), QStringLiteral("pw"), QStringLiteral("李\u0000明"),
         "填写的信息含有非法字符"},
        {QStringLiteral("newline_name"), QStringLiteral("pw"), QStringLiteral("李明\n"),
         "填写的信息含有非法字符"},
        {QStringLiteral("escape_name"), QStringLiteral("pw"), QStringLiteral("\u001b[31m"),
         "填写的信息含有非法字符"},
    };
    for (const auto& row : rows) {
        const Reply reply = registerAccount(row.account, row.password, row.name);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, QString::fromUtf8(row.expected)) << row.account.toStdString();
    }
}

TEST_P(AccountServiceTest, MalformedQueriesAreRefusedNotACrash)
{
    const struct {
        std::string request;
        int status;
        const char* body;
    } rows[] = {
        {"/mobile/register.php", 400, "缺少参数"},
        {"/mobile/register.php?command=login&account=a", 400, "缺少参数"},
        {"/mobile/register.php?command=drop&account=a&md5=b", 400, "未知的命令"},
        {"/mobile/register.php?command=register&account=abc&md5=NOT-A-DIGEST", 200,
         "密码格式不正确"},
        {"/mobile/register.php?command=login&account=%ZZ&md5=%", 200, "[]"},
        {"/mobile/../../etc/passwd", 404, "not found"},
    };
    for (const auto& row : rows) {
        const Reply reply = get(row.request);
        EXPECT_EQ(reply.status, row.status) << row.request;
        EXPECT_EQ(reply.body, QString::fromUtf8(row.body)) << row.request;
    }
    EXPECT_EQ(registerAccount(QStringLiteral("still_alive"), QStringLiteral("pw123456")).body,
              u"true");
}

TEST_P(AccountServiceTest, KeepsNoDigestAsReceived)
{
    if (GetParam() != Store::Sqlite)
        GTEST_SKIP() << "reads the SQLite file";
    ASSERT_EQ(registerAccount(QStringLiteral("wang"), QStringLiteral("pw123456")).body, u"true");
    const QString path = QDir(m_server->dataFolder()).filePath(QStringLiteral("accounts.db"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray digest = md5HexDigest(QStringLiteral("pw123456")).toLatin1();
    EXPECT_FALSE(file.readAll().contains(digest));
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, QByteArray());
    std::optional<ResultSet> row =
        db->executeQuery(QStringLiteral("select salt, hash from account where name = 'wang'"));
    ASSERT_TRUE(row && row->next());
    EXPECT_EQ(row->stringForColumn(QStringLiteral("hash")).size(), 64);
    EXPECT_EQ(row->stringForColumn(QStringLiteral("salt")).size(), 32);
}

TEST_P(AccountServiceTest, ConcurrentRequestsAreAllAnswered)
{
    constexpr int kThreads = 8;
    constexpr int kEach = 5;
    std::atomic<int> registered{0};
    std::atomic<int> signedIn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const QString name = QStringLiteral("user_%1_%2").arg(t).arg(i);
                if (registerAccount(name, QStringLiteral("pw123456")).body == u"true")
                    ++registered;
                if (login(name, QStringLiteral("pw123456")).body.contains(name))
                    ++signedIn;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(registered, kThreads * kEach);
    EXPECT_EQ(signedIn, kThreads * kEach);
}

TEST_P(AccountServiceTest, ValuesEndingInANewlineAreRefused)
{
    const QString digest = md5HexDigest(QStringLiteral("pw123456"));
    ASSERT_EQ(registerAccount(QStringLiteral("name"), QStringLiteral("pw123456")).body, u"true");
    const struct {
        const char* name;
        std::string query;
        const char* body;
    } rows[] = {
        {"name_and_newline", "account=name%0A&md5=" + digest.toStdString(),
         "用户名只能是数字字母下划线"},
        {"name_and_carriage_return", "account=name%0D&md5=" + digest.toStdString(),
         "用户名只能是数字字母下划线"},
        {"digest_and_newline", "account=other&md5=" + digest.toStdString() + "%0A",
         "密码格式不正确"},
        {"upper_case_digest", "account=other&md5=" + digest.toUpper().toStdString(),
         "密码格式不正确"},
        {"long_name", "account=" + std::string(33, 'a') + "&md5=" + digest.toStdString(),
         "用户名只能是数字字母下划线"},
    };
    for (const auto& row : rows) {
        const Reply reply =
            get("/mobile/register.php?command=register&name=&phone=&qq=&" + row.query);
        EXPECT_EQ(reply.body, QString::fromUtf8(row.body)) << row.name;
    }
    EXPECT_EQ(
        get("/mobile/register.php?command=login&account=name%0A&md5=" + digest.toStdString()).body,
        u"[]");
}

TEST_P(AccountServiceTest, RepeatedFailuresAreSlowedWithAChineseRefusal)
{
    ASSERT_EQ(registerAccount(QStringLiteral("zhang"), QStringLiteral("right1")).body, u"true");
    int refusedAt = -1;
    Reply refusal;
    for (int attempt = 0; attempt < 12 && refusedAt < 0; ++attempt) {
        const Reply reply = login(QStringLiteral("zhang"), QStringLiteral("wrong"));
        if (reply.status == 429) {
            refusedAt = attempt;
            refusal = reply;
        }
    }
    EXPECT_GT(refusedAt, 0) << "a few failures are free";
    EXPECT_LT(refusedAt, 12) << "failures were never slowed";
    EXPECT_TRUE(refusal.body.startsWith(QStringLiteral("登录失败次数过多")))
        << refusal.body.toStdString();
    EXPECT_EQ(login(QStringLiteral("zhang"), QStringLiteral("right1")).status, 429)
        << "while slowed, not even the right password is checked";
    ASSERT_EQ(registerAccount(QStringLiteral("li"), QStringLiteral("pw2")).body, u"true");
    EXPECT_TRUE(login(QStringLiteral("li"), QStringLiteral("pw2")).body.contains(u"li"))
        << "other accounts from the same address still sign in";
}

TEST_P(AccountServiceTest, SlowClientsAndHugeHeadersDoNotStopTheService)
{
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 16; ++i) {
        slow.push_back(std::make_unique<RawConnection>(m_port));
        slow.back()->send("GET /mobi/verProgram.php HTTP/1.1\r\nX-Slow: 1\r\n");
    }
    RawConnection prompt(m_port);
    prompt.send("GET /mobi/verProgram.php HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(prompt.readUntilClosed(std::chrono::seconds(3)).starts_with("HTTP/1.1 200"))
        << "slow clients held the service";

    std::string headers;
    for (int i = 0; i < 20000; ++i)
        headers += "X-" + std::to_string(i) + ": v\r\n";
    RawConnection flood(m_port);
    flood.send("GET /mobi/verProgram.php HTTP/1.1\r\nHost: t\r\n" + headers + "\r\n");
    EXPECT_TRUE(flood.readUntilClosed(std::chrono::seconds(5)).starts_with("HTTP/1.1 431"));
}

TEST_P(AccountServiceTest, ControlCharactersAreRefusedInEveryField)
{
    EXPECT_EQ(registerAccount(QStringLiteral("phone_nul"), QStringLiteral("pw123456"), {}, {},
                              QStringLiteral("138\u00000000"))
                  .body,
              u"填写的信息含有非法字符");
    EXPECT_EQ(get("/mobile/register.php?command=register&account=qq_tab&md5=" +
                  md5HexDigest(QStringLiteral("pw")).toStdString() + "&name=&phone=&qq=1%092")
                  .body,
              u"填写的信息含有非法字符");
    EXPECT_EQ(login(QStringLiteral("phone_nul"), QStringLiteral("pw123456")).body, u"[]")
        << "nothing was stored";
}

// Behind a trusted front, so that each request names its client.
class AccountThrottleTest : public AccountServiceTest {
protected:
    void SetUp() override
    {
        m_extraArguments = {QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1")};
        AccountServiceTest::SetUp();
    }
};

TEST_P(AccountThrottleTest, AStrangerFailingFromOneAddressNeverStopsTheOwnerFromAnother)
{
    ASSERT_EQ(registerAccount(QStringLiteral("owner"), QStringLiteral("right1")).body, u"true");
    int refused = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const Reply guess = login(QStringLiteral("owner"), QStringLiteral("guess"), "10.6.6.6");
        refused += guess.status == 429;
        const Reply owner = login(QStringLiteral("owner"), QStringLiteral("right1"), "10.1.1.1");
        EXPECT_EQ(owner.status, 200) << "attempt " << attempt << ": " << owner.body.toStdString();
        EXPECT_TRUE(owner.body.contains(u"owner")) << "attempt " << attempt;
    }
    EXPECT_GT(refused, 10) << "the stranger is slowed";
}

INSTANTIATE_TEST_SUITE_P(Stores, AccountThrottleTest,
                         ::testing::Values(Store::Sqlite, Store::Postgres), storeName);

// The limits as shipped, one address per client named by the front.
class AccountRateTest : public ::testing::Test {
protected:
    AccountRateTest()
        : m_server({QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1")}),
          m_client(QUrl(m_server.url()).host().toStdString(), QUrl(m_server.url()).port())
    {
    }

    int status(const std::string& command, int n, const std::string& from)
    {
        const std::string query =
            "/mobile/register.php?command=" + command + "&account=rate_" + std::to_string(n) +
            "&md5=" + md5HexDigest(QStringLiteral("pw")).toStdString() + "&name=&phone=&qq=";
        const httplib::Result result = m_client.Get(query, {{"X-Real-IP", from}});
        if (result && result->status == 429)
            m_refusal = QString::fromStdString(result->body);
        return result ? result->status : 0;
    }

    ServerProcess m_server;
    httplib::Client m_client;
    QString m_refusal;
};

TEST_F(AccountRateTest, RegistrationsFromOneAddressAreLimitedTightly)
{
    ASSERT_TRUE(m_server.isRunning());
    const auto start = std::chrono::steady_clock::now();
    int registered = 0;
    for (int i = 0; i < 20; ++i)
        registered += status("register", i, "10.2.0.1") == 200;
    const auto minutes =
        std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_GE(registered, 5) << "the burst";
    EXPECT_LE(registered, 5 + minutes + 1) << "a burst of five, then one a minute";
    EXPECT_TRUE(m_refusal.startsWith(QStringLiteral("请求过于频繁，请")))
        << m_refusal.toStdString();
    EXPECT_EQ(status("register", 100, "10.2.0.2"), 200) << "other addresses register";
}

TEST_F(AccountRateTest, SignInsFromOneAddressAreLimited)
{
    ASSERT_TRUE(m_server.isRunning());
    ASSERT_EQ(status("register", 0, "10.3.0.1"), 200);
    const auto start = std::chrono::steady_clock::now();
    int answered = 0;
    int limited = 0;
    for (int i = 0; i < 60; ++i) {
        const int code = status("login", 0, "10.3.0.1");
        answered += code == 200;
        limited += code == 429;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(answered, 20) << "the burst";
    EXPECT_LE(answered, 21 + int(2 * seconds)) << "a burst of twenty, then two a second";
    EXPECT_GT(limited, 0) << "60 sign-ins in " << seconds << " s";
    EXPECT_EQ(answered + limited, 60);
    EXPECT_TRUE(m_refusal.startsWith(QStringLiteral("请求过于频繁，请")))
        << m_refusal.toStdString();
    EXPECT_EQ(status("login", 0, "10.3.0.2"), 200) << "other addresses sign in";
}

INSTANTIATE_TEST_SUITE_P(Stores, AccountServiceTest,
                         ::testing::Values(Store::Sqlite, Store::Postgres), storeName);

TEST(AccountFileTest, OnlyItsOwnerMayReadTheAccounts)
{
    QTemporaryDir data;
    QFile old(data.filePath(QStringLiteral("accounts.db")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_TRUE(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                   QFile::ReadOther));
    for (const QString& folder : {data.path(), data.filePath(QStringLiteral("fresh"))}) {
        ServerProcess server({}, folder);
        ASSERT_TRUE(server.isRunning());
        struct stat info {};
        ASSERT_EQ(
            ::stat(
                QFile::encodeName(QDir(folder).filePath(QStringLiteral("accounts.db"))).constData(),
                &info),
            0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << folder.toStdString();
    }
}

// Whether a name exists must not show in how long a wrong guess takes.
TEST(AccountStoreTimingTest, UnknownNamesCostAsMuchAsKnownOnes)
{
    QTemporaryDir data;
    std::unique_ptr<AccountStore> store =
        AccountStore::open(data.filePath(QStringLiteral("accounts.db")));
    ASSERT_TRUE(store);
    const QString digest = md5HexDigest(QStringLiteral("pw"));
    ASSERT_EQ(store->registerAccount(QStringLiteral("known"), digest, {}, {}, {}),
              AccountStore::RegisterResult::Registered);
    const auto timeOf = [&](const QString& name) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 5; ++i)
            store->checkPassword(name, md5HexDigest(QStringLiteral("wrong")));
        return timer.nsecsElapsed();
    };
    const qint64 known = timeOf(QStringLiteral("known"));
    const qint64 unknown = timeOf(QStringLiteral("unknown"));
    EXPECT_GT(unknown * 4, known) << "known " << known / 1000 << " us, unknown " << unknown / 1000
                                  << " us for five checks";
}

} // namespace
