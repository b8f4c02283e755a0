#include "server/SyncService.h"
#include "server/AccountService.h"
#include "server/AccountStore.h"
#include "server/ChangeBatch.h"
#include "server/ProgressStore.h"
#include "server/SessionTokens.h"
#include "tests/server/StoreParam.h"
#include "tests/support/PostgresProcess.h"
#include "tests/support/RawConnection.h"
#include "workspace/Digest.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// Every message the process logs while a test runs, from any thread.
std::mutex g_logMutex;
QStringList g_log;

void keepEverything(QtMsgType, const QMessageLogContext&, const QString& message)
{
    const std::lock_guard lock(g_logMutex);
    g_log.append(message);
}

struct Reply {
    int status = 0;
    QByteArray body;
    httplib::Headers headers;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    std::string header(const char* name) const
    {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

QJsonObject change(const QString& id, const QString& key, const QJsonValue& value,
                   qint64 time = 1'700'000'000'000, const QString& kind = QStringLiteral("note"))
{
    return QJsonObject{
        {QStringLiteral("id"), id},      {QStringLiteral("device"), QStringLiteral("desk-1")},
        {QStringLiteral("counter"), 1},  {QStringLiteral("time"), time},
        {QStringLiteral("kind"), kind},  {QStringLiteral("key"), key},
        {QStringLiteral("value"), value}};
}

QByteArray batch(const QString& subject, const QJsonArray& changes)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("subject"), subject},
                                     {QStringLiteral("changes"), changes}})
        .toJson(QJsonDocument::Compact);
}

// The account, catalogue-free: sign-in and sync through a real server in this
// process, on the embedded store and on a shared PostgreSQL one, with a clock
// the test moves for the sessions.
class SyncServiceTest : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override
    {
        QString location = m_folder.filePath(QStringLiteral("accounts.db"));
        if (GetParam() == Store::Postgres) {
            makePostgresDatabase(QStringLiteral("sync"), location);
            if (location.isEmpty())
                return;
        }
        m_accounts = AccountStore::open(location);
        m_progress = ProgressStore::open(location);
        ASSERT_TRUE(m_accounts && m_progress);
        m_now = std::chrono::duration_cast<std::chrono::seconds>(
                    SessionTokens::Clock::now().time_since_epoch())
                    .count();
        m_sessions = std::make_unique<SessionTokens>(*m_accounts, [this] {
            return SessionTokens::Clock::time_point(std::chrono::seconds(m_now.load()));
        });
        AccountService::Options accountOptions;
        accountOptions.signIns = {1'000'000, 1ms};
        accountOptions.registrations = {1'000'000, 1ms};
        m_accountService =
            std::make_unique<AccountService>(*m_accounts, *m_sessions, accountOptions);
        m_syncService = std::make_unique<SyncService>(*m_sessions, *m_progress, m_syncOptions);
        HttpServer::Routes routes;
        m_accountService->install(routes);
        m_syncService->install(routes);
        m_server = std::make_unique<HttpServer>(HttpServer::defaultLimits(), std::move(routes));
        m_port = m_server->listen("127.0.0.1", 0);
        ASSERT_GT(m_port, 0);
        ASSERT_TRUE(m_server->start());
    }

    void TearDown() override
    {
        if (m_server)
            m_server->stop();
    }

    Reply send(const std::string& method, const std::string& path, const QString& token = {},
               const QByteArray& body = {}, httplib::Headers headers = {})
    {
        httplib::Client client("127.0.0.1", m_port);
        if (!token.isEmpty())
            headers.emplace("Authorization", "Bearer " + token.toStdString());
        httplib::Result result =
            method == "GET"   ? client.Get(path, headers)
            : method == "PUT" ? client.Put(path, headers, body.toStdString(), "application/json")
                              : client.Post(path, headers, body.toStdString(), "application/json");
        if (!result)
            return {};
        return {result->status, QByteArray::fromStdString(result->body), result->headers};
    }

    // The status line answering a POST whose header announces a body of
    // that length, sent without it: a refusal comes before any body is read.
    // (Over a plain socket: a client writing into a refused request would
    // meet a closed connection.)
    std::string announcedBody(const std::string& path, std::size_t length)
    {
        RawConnection connection(m_port);
        connection.send("POST " + path + " HTTP/1.1\r\nHost: t\r\nContent-Length: " +
                        std::to_string(length) + "\r\n\r\n");
        return connection.readUntilClosed(5s).substr(0, 12);
    }

    // Registers the account and signs it in; the sign-in reply's object.
    QJsonObject signIn(const QString& account, const QString& password = QStringLiteral("pw1234"))
    {
        send("GET", QStringLiteral("/mobile/register.php?command=register&account=%1&md5=%2&"
                                   "name=&phone=&qq=")
                        .arg(account, md5HexDigest(password))
                        .toStdString());
        const Reply reply =
            send("GET", QStringLiteral("/mobile/register.php?command=login&account=%1&md5=%2")
                            .arg(account, md5HexDigest(password))
                            .toStdString());
        const QJsonArray array = QJsonDocument::fromJson(reply.body).array();
        return array.isEmpty() ? QJsonObject() : array.first().toObject();
    }

    QString tokenOf(const QString& account)
    {
        return signIn(account).value(QStringLiteral("token")).toString();
    }

    Reply push(const QString& token, const QString& subject, const QJsonArray& changes)
    {
        return send("POST", "/sync/v1/changes", token, batch(subject, changes));
    }

    Reply pull(const QString& token, const QString& subject, qint64 since = 0, int limit = 0)
    {
        QString path = QStringLiteral("/sync/v1/changes?subject=%1&since=%2")
                           .arg(QString::fromLatin1(QUrl::toPercentEncoding(subject)))
                           .arg(since);
        if (limit > 0)
            path += QStringLiteral("&limit=%1").arg(limit);
        return send("GET", path.toStdString(), token);
    }

    // The keys of the changes a pull returned, in order.
    static QStringList keysOf(const Reply& reply)
    {
        QStringList keys;
        for (const QJsonValue& item : reply.json().value(QStringLiteral("changes")).toArray())
            keys.append(item.toObject().value(QStringLiteral("key")).toString());
        return keys;
    }

    void advanceDays(int days) { m_now += qint64(days) * 24 * 3600; }

    SyncService::Options m_syncOptions;
    QTemporaryDir m_folder;
    std::atomic<qint64> m_now{0};
    std::unique_ptr<AccountStore> m_accounts;
    std::unique_ptr<ProgressStore> m_progress;
    std::unique_ptr<SessionTokens> m_sessions;
    std::unique_ptr<AccountService> m_accountService;
    std::unique_ptr<SyncService> m_syncService;
    std::unique_ptr<HttpServer> m_server;
    int m_port = 0;
};

TEST_P(SyncServiceTest, SignInHandsOutASessionThatReachesOnlyItsOwnAccount)
{
    const QJsonObject li = signIn(QStringLiteral("li_ming"));
    EXPECT_EQ(li.value(QStringLiteral("Account")).toString(), u"li_ming") << "older fields kept";
    EXPECT_EQ(li.value(QStringLiteral("md5")).toString(), md5HexDigest(QStringLiteral("pw1234")));
    const QString liToken = li.value(QStringLiteral("token")).toString();
    EXPECT_TRUE(SessionTokens::isWellFormed(liToken)) << liToken.toStdString();
    const QDateTime expires =
        QDateTime::fromString(li.value(QStringLiteral("expires")).toString(), Qt::ISODate);
    EXPECT_EQ(expires.toSecsSinceEpoch(), m_now + SessionTokens::kLifetime.count());
    const QString wangToken = tokenOf(QStringLiteral("wang"));
    EXPECT_NE(liToken, wangToken);
    EXPECT_NE(tokenOf(QStringLiteral("li_ming")), liToken)
        << "each sign-in is a session of its own";

    ASSERT_EQ(
        push(liToken, QStringLiteral("zyys"),
             {change(QStringLiteral("d1-1"), QStringLiteral("101"), QStringLiteral("李的笔记")),
              change(QStringLiteral("d1-2"), QStringLiteral("102"), true)})
            .status,
        200);
    EXPECT_TRUE(keysOf(pull(wangToken, QStringLiteral("zyys"))).isEmpty())
        << "another account sees nothing";
    ASSERT_EQ(push(wangToken, QStringLiteral("zyys"),
                   {change(QStringLiteral("d1-1"), QStringLiteral("900"), 1)})
                  .status,
              200)
        << "the same change id from another account is its own change";
    EXPECT_EQ(keysOf(pull(liToken, QStringLiteral("zyys"))),
              (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
    EXPECT_EQ(keysOf(pull(wangToken, QStringLiteral("zyys"))), QStringList{QStringLiteral("900")});
    EXPECT_TRUE(keysOf(pull(liToken, QStringLiteral("zyzl"))).isEmpty()) << "subjects are apart";
}

TEST_P(SyncServiceTest, ChangesComeBackInOrderWithTheirValuesAPageAtATime)
{
    const QString token = tokenOf(QStringLiteral("li_ming"));
    const QJsonArray values{QJsonObject{{QStringLiteral("text"), QStringLiteral("气血津液")},
                                        {QStringLiteral("at"), 3}},
                            QStringLiteral("ABCE"), 42, QJsonValue(), QJsonArray{1, 2}};
    QJsonArray changes;
    for (int i = 0; i < values.size(); ++i)
        changes.append(
            change(QStringLiteral("c%1").arg(i), QStringLiteral("q%1").arg(i), values.at(i)));
    const Reply pushed = push(token, QStringLiteral("zyys"), changes);
    ASSERT_EQ(pushed.status, 200) << pushed.body.toStdString();
    EXPECT_EQ(pushed.json().value(QStringLiteral("accepted")).toInt(), 5);

    QJsonArray pulled;
    qint64 cursor = 0;
    QList<bool> more;
    for (int page = 0; page < 3; ++page) {
        const Reply reply = pull(token, QStringLiteral("zyys"), cursor, 2);
        ASSERT_EQ(reply.status, 200);
        for (const QJsonValue& item : reply.json().value(QStringLiteral("changes")).toArray())
            pulled.append(item);
        more.append(reply.json().value(QStringLiteral("more")).toBool());
        const qint64 next = reply.json().value(QStringLiteral("cursor")).toInteger();
        EXPECT_GT(next, cursor);
        cursor = next;
    }
    EXPECT_EQ(more, (QList<bool>{true, true, false}));
    ASSERT_EQ(pulled.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        const QJsonObject item = pulled.at(i).toObject();
        EXPECT_EQ(item.value(QStringLiteral("key")).toString(), QStringLiteral("q%1").arg(i));
        EXPECT_EQ(item.value(QStringLiteral("value")), values.at(i)) << i;
        EXPECT_EQ(item.value(QStringLiteral("device")).toString(), u"desk-1");
        EXPECT_EQ(item.value(QStringLiteral("kind")).toString(), u"note");
        EXPECT_EQ(item.value(QStringLiteral("time")).toInteger(), 1'700'000'000'000);
    }
    const Reply end = pull(token, QStringLiteral("zyys"), cursor);
    EXPECT_TRUE(keysOf(end).isEmpty());
    EXPECT_EQ(end.json().value(QStringLiteral("cursor")).toInteger(), cursor)
        << "an empty page keeps the cursor";
}

TEST_P(SyncServiceTest, ABatchSentAgainIsStoredOnce)
{
    const QString token = tokenOf(QStringLiteral("li_ming"));
    QJsonArray changes{change(QStringLiteral("a"), QStringLiteral("1"), 1),
                       change(QStringLiteral("b"), QStringLiteral("2"), 2),
                       change(QStringLiteral("c"), QStringLiteral("3"), 3)};
    ASSERT_EQ(push(token, QStringLiteral("zyys"), changes).status, 200);
    changes.append(change(QStringLiteral("d"), QStringLiteral("4"), 4));
    const Reply again = push(token, QStringLiteral("zyys"), changes);
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(again.json().value(QStringLiteral("accepted")).toInt(), 1);
    EXPECT_EQ(again.json().value(QStringLiteral("duplicates")).toInt(), 3);
    EXPECT_EQ(keysOf(pull(token, QStringLiteral("zyys"))),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4")}));
}

TEST_P(SyncServiceTest, OnlyALiveSessionsBearerTokenIsTaken)
{
    const QJsonObject li = signIn(QStringLiteral("li_ming"));
    const std::string digest = li.value(QStringLiteral("md5")).toString().toStdString();
    const std::string token = li.value(QStringLiteral("token")).toString().toStdString();
    ASSERT_EQ(pull(QString::fromStdString(token), QStringLiteral("zyys")).status, 200);
    const struct {
        const char* what;
        httplib::Headers headers;
        std::string query;
    } rows[] = {
        {"no header", {}, ""},
        {"the password digest as a bearer", {{"Authorization", "Bearer " + digest}}, ""},
        {"the account and digest in the query", {}, "&account=li_ming&md5=" + digest},
        {"another scheme", {{"Authorization", "Basic " + token}}, ""},
        {"a token cut short", {{"Authorization", "Bearer " + token.substr(1)}}, ""},
        {"a token in capitals",
         {{"Authorization", "Bearer " + QString::fromStdString(token).toUpper().toStdString()}},
         ""},
        {"a token never handed out", {{"Authorization", "Bearer " + std::string(64, 'a')}}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Reply read =
            send("GET", "/sync/v1/changes?subject=zyys" + row.query, {}, {}, row.headers);
        EXPECT_EQ(read.status, 401);
        EXPECT_EQ(read.header("WWW-Authenticate"), "Bearer");
        const Reply write = send(
            "POST", "/sync/v1/changes", {},
            batch(QStringLiteral("zyys"), {change(QStringLiteral("x"), QStringLiteral("1"), 1)}),
            row.headers);
        EXPECT_EQ(write.status, 401);
    }
    EXPECT_TRUE(keysOf(pull(QString::fromStdString(token), QStringLiteral("zyys"))).isEmpty())
        << "no refused write was stored";
}

TEST_P(SyncServiceTest, ASessionLastsThirtyDaysFromItsLastUse)
{
    const QString token = tokenOf(QStringLiteral("li_ming"));
    advanceDays(29);
    EXPECT_EQ(pull(token, QStringLiteral("zyys")).status, 200);
    advanceDays(29);
    EXPECT_EQ(pull(token, QStringLiteral("zyys")).status, 200) << "used on day 29, renewed";
    advanceDays(30);
    EXPECT_EQ(pull(token, QStringLiteral("zyys")).status, 401) << "thirty days unused";
    EXPECT_EQ(pull(token, QStringLiteral("zyys")).status, 401) << "and it stays gone";
    EXPECT_EQ(pull(tokenOf(QStringLiteral("li_ming")), QStringLiteral("zyys")).status, 200)
        << "a new sign-in is a new session";
}

TEST_P(SyncServiceTest, SigningOutEndsOnlyThatSession)
{
    const QString phone = tokenOf(QStringLiteral("li_ming"));
    const QString desk = tokenOf(QStringLiteral("li_ming"));
    EXPECT_EQ(send("POST", "/sync/v1/signout", phone).status, 204);
    EXPECT_EQ(pull(phone, QStringLiteral("zyys")).status, 401);
    EXPECT_EQ(pull(desk, QStringLiteral("zyys")).status, 200) << "the other device stays in";
    EXPECT_EQ(send("POST", "/sync/v1/signout", phone).status, 204) << "signing out twice is fine";
    EXPECT_EQ(send("POST", "/sync/v1/signout").status, 401) << "no session named";
}

TEST_P(SyncServiceTest, ABatchWithAnythingWrongIsRefusedWhole)
{
    const QString token = tokenOf(QStringLiteral("li_ming"));
    const QJsonObject good = change(QStringLiteral("good"), QStringLiteral("1"), 1);
    const auto with = [&good](const QString& field, const QJsonValue& value) {
        QJsonObject bad = change(QStringLiteral("bad"), QStringLiteral("2"), 2);
        if (value.isUndefined())
            bad.remove(field);
        else
            bad.insert(field, value);
        return batch(QStringLiteral("zyys"), {good, bad});
    };
    const struct {
        const char* what;
        QByteArray body;
    } rows[] = {
        {"not JSON", "{\"subject\": "},
        {"an array", "[]"},
        {"no subject",
         QJsonDocument(QJsonObject{{QStringLiteral("changes"), QJsonArray{good}}}).toJson()},
        {"a subject with a line break", batch(QStringLiteral("zy\nys"), {good})},
        {"changes not a list", "{\"subject\":\"zyys\",\"changes\":{}}"},
        {"a change that is a number", batch(QStringLiteral("zyys"), {good, 3})},
        {"no id", with(QStringLiteral("id"), QJsonValue::Undefined)},
        {"an id with a space", with(QStringLiteral("id"), QStringLiteral("a b"))},
        {"an id too long", with(QStringLiteral("id"), QString(65, u'a'))},
        {"a device with a slash", with(QStringLiteral("device"), QStringLiteral("../x"))},
        {"a kind of digits", with(QStringLiteral("kind"), QStringLiteral("123"))},
        {"an empty key", with(QStringLiteral("key"), QString())},
        {"a key too long", with(QStringLiteral("key"), QString(129, u'k'))},
        {"a key with half a surrogate pair",
         with(QStringLiteral("key"), QStringLiteral("q") + QChar(0xD800))},
        {"a negative counter", with(QStringLiteral("counter"), -1)},
        {"a fractional counter", with(QStringLiteral("counter"), 1.5)},
        {"a time as text", with(QStringLiteral("time"), QStringLiteral("now"))},
        {"no value", with(QStringLiteral("value"), QJsonValue::Undefined)},
        {"a value over 16 KiB", with(QStringLiteral("value"), QString(17 * 1024, u'x'))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Reply reply = send("POST", "/sync/v1/changes", token, row.body);
        EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
        EXPECT_FALSE(reply.body.isEmpty()) << "the refusal says why";
    }
    EXPECT_TRUE(keysOf(pull(token, QStringLiteral("zyys"))).isEmpty())
        << "not even the good change of a refused batch is kept";

    QJsonArray tooMany;
    for (int i = 0; i <= ChangeBatch::kMaxChanges; ++i)
        tooMany.append(change(QStringLiteral("m%1").arg(i), QStringLiteral("1"), 1));
    EXPECT_EQ(push(token, QStringLiteral("zyys"), tooMany).status, 400);
    EXPECT_EQ(announcedBody("/sync/v1/changes", SyncService::kMaxBatchBytes + 1), "HTTP/1.1 413")
        << "a body over a batch's limit is refused before it is read";
    EXPECT_EQ(send("GET", "/sync/v1/changes?since=0", token).status, 400) << "no subject";
    EXPECT_EQ(send("GET", "/sync/v1/changes?subject=zyys&since=-1", token).status, 400);
    EXPECT_EQ(send("GET", "/sync/v1/changes?subject=zyys&limit=0", token).status, 400);
}

TEST_P(SyncServiceTest, ATimeAheadOfTheServiceIsBroughtBackToIt)
{
    const QString token = tokenOf(QStringLiteral("li_ming"));
    const qint64 dayAhead = QDateTime::currentMSecsSinceEpoch() + 24LL * 3600 * 1000;
    ASSERT_EQ(push(token, QStringLiteral("zyys"),
                   {change(QStringLiteral("ahead"), QStringLiteral("1"), 1, dayAhead)})
                  .status,
              200);
    const QJsonArray pulled =
        pull(token, QStringLiteral("zyys")).json().value(QStringLiteral("changes")).toArray();
    ASSERT_EQ(pulled.size(), 1);
    EXPECT_LE(pulled.at(0).toObject().value(QStringLiteral("time")).toInteger(),
              QDateTime::currentMSecsSinceEpoch());
}

TEST_P(SyncServiceTest, MethodsEachPathDoesNotTakeAreNamed)
{
    const QString token = tokenOf(QStringLiteral("li_ming"));
    const Reply put = send("PUT", "/sync/v1/changes", token, "{}");
    EXPECT_EQ(put.status, 405);
    EXPECT_EQ(put.header("Allow"), "GET, HEAD, POST");
    const Reply post = send("POST", "/mobile/register.php", {}, "{}");
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(post.header("Allow"), "GET, HEAD");
    EXPECT_EQ(send("GET", "/sync/v1/signout", token).header("Allow"), "POST");
    EXPECT_EQ(announcedBody("/mobile/register.php", 20 * 1024), "HTTP/1.1 413")
        << "a route without a body of its own keeps the small limit";
}

TEST_P(SyncServiceTest, NoTokenReachesTheLog)
{
    const QtMessageHandler previous = qInstallMessageHandler(keepEverything);
    const QString token = tokenOf(QStringLiteral("li_ming"));
    push(token, QStringLiteral("zyys"), {change(QStringLiteral("a"), QStringLiteral("1"), 1)});
    pull(token, QStringLiteral("zyys"));
    send("POST", "/sync/v1/changes", token, "not json");
    send("PUT", "/sync/v1/changes", token, "{}");
    send("POST", "/sync/v1/signout", token);
    pull(token, QStringLiteral("zyys"));
    qInstallMessageHandler(previous);
    const std::lock_guard lock(g_logMutex);
    for (const QString& line : std::exchange(g_log, {}))
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stores, SyncServiceTest, ::testing::Values(Store::Sqlite, Store::Postgres),
                         storeName);

// The rate limit is per account: one account at its limit leaves another alone.
class SyncRateTest : public SyncServiceTest {
protected:
    void SetUp() override
    {
        m_syncOptions.requests = {3, 60s};
        SyncServiceTest::SetUp();
    }
};

TEST_P(SyncRateTest, AnAccountPastItsRateWaitsAndOthersDoNot)
{
    const QString li = tokenOf(QStringLiteral("li_ming"));
    const QString wang = tokenOf(QStringLiteral("wang"));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(pull(li, QStringLiteral("zyys")).status, 200);
    const Reply refused = pull(li, QStringLiteral("zyys"));
    EXPECT_EQ(refused.status, 429);
    EXPECT_FALSE(refused.header("Retry-After").empty());
    EXPECT_EQ(pull(wang, QStringLiteral("zyys")).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Stores, SyncRateTest, ::testing::Values(Store::Sqlite), storeName);

} // namespace
