#include "bank/SqlConnection.h"
#include "tests/support/ServerProcess.h"
#include "workspace/Digest.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class AccountServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning());
        const QUrl url(m_server.url());
        m_host = url.host().toStdString();
        m_port = url.port();
    }

    struct Reply {
        int status = 0;
        QString body;
    };

    Reply get(const std::string& pathAndQuery)
    {
        httplib::Client client(m_host, m_port);
        const httplib::Result result = client.Get(pathAndQuery);
        if (!result)
            return {};
        return {result->status, QString::fromStdString(result->body)};
    }

    Reply registerAccount(const QString& account, const QString& password, const QString& name = {})
    {
        return get(QStringLiteral(
                       "/mobile/register.php?command=register&account=%1&md5=%2&name=%3&phone=&qq=")
                       .arg(QString::fromLatin1(QUrl::toPercentEncoding(account)),
                            md5HexDigest(password),
                            QString::fromLatin1(QUrl::toPercentEncoding(name)))
                       .toStdString());
    }

    Reply login(const QString& account, const QString& password)
    {
        return get(
            QStringLiteral("/mobile/register.php?command=login&account=%1&md5=%2")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(account)), md5HexDigest(password))
                .toStdString());
    }

    ServerProcess m_server;
    std::string m_host;
    int m_port = 0;
};

TEST_F(AccountServiceTest, RegisterThenSignIn)
{
    EXPECT_EQ(registerAccount(QStringLiteral("li_ming"), QStringLiteral("secret1"),
                              QStringLiteral("李明"))
                  .body,
              u"true");
    const Reply signedIn = login(QStringLiteral("li_ming"), QStringLiteral("secret1"));
    EXPECT_EQ(signedIn.status, 200);
    EXPECT_EQ(signedIn.body, QStringLiteral("[{\"Account\":\"li_ming\",\"md5\":\"%1\"}]")
                                 .arg(md5HexDigest(QStringLiteral("secret1"))));
    EXPECT_EQ(login(QStringLiteral("li_ming"), QStringLiteral("wrong")).body, u"[]");
    EXPECT_EQ(login(QStringLiteral("nobody"), QStringLiteral("secret1")).body, u"[]");
    EXPECT_EQ(login(QStringLiteral("LI_MING"), QStringLiteral("secret1")).body, u"[]");
}

TEST_F(AccountServiceTest, RefusalsAreShortChineseTexts)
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
    };
    for (const auto& row : rows) {
        const Reply reply = registerAccount(row.account, row.password, row.name);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, QString::fromUtf8(row.expected)) << row.account.toStdString();
    }
}

TEST_F(AccountServiceTest, MalformedQueriesAreRefusedNotACrash)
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

TEST_F(AccountServiceTest, KeepsNoDigestAsReceived)
{
    ASSERT_EQ(registerAccount(QStringLiteral("wang"), QStringLiteral("pw123456")).body, u"true");
    const QString path = QDir(m_server.dataFolder()).filePath(QStringLiteral("accounts.db"));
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

TEST_F(AccountServiceTest, ConcurrentRequestsAreAllAnswered)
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

} // namespace
