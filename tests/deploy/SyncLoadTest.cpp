// Progress sync under load through the layout for more than one machine, on
// 127.0.0.1: a private PostgreSQL, two orvane-server instances sharing it and
// nginx in front. Every account syncs from two devices at once; each posts
// batches of its own changes to fields the other changes too and reads the
// other's back by cursor, merging as the app does (per field, the later
// stamp wins). Midway one instance is killed and started again on its
// address: nginx sends the requests it failed to the other, and a device
// repeats a request on a connection error, a 5xx or a 429. Afterwards both
// devices of every account hold the progress its change log gives, and the
// log holds every change posted exactly once. Bounded in count; prints the
// figures (sync_bench says how fast one batch is stored).
#include "tests/support/Latencies.h"
#include "tests/support/NginxProcess.h"
#include "tests/support/PostgresProcess.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/ServiceUser.h"
#include "tests/support/TestAuthority.h"
#include "workspace/Digest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <latch>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using Latencies::milliseconds;
using Latencies::percentile;

namespace {

// The scale of the run.
constexpr int kAccounts = 200;
constexpr int kChangesPerDevice = 2000;
constexpr int kChangesPerBatch = 200;
// The fields both devices of an account change: each kind for each question.
constexpr unsigned kQuestions = 200;
const std::array kKinds{QStringLiteral("verdict"), QStringLiteral("favourite"),
                        QStringLiteral("note")};
const QString kSubject = QStringLiteral("zyys");
// A request still refused after this many tries fails its device.
constexpr int kMostAttempts = 100;

struct Change {
    QString id;
    QString device;
    qint64 counter = 0;
    qint64 time = 0;
    QString kind;
    QString key;
    QString value;

    bool operator==(const Change&) const = default;
};

// The app's order of changes to one field: time, then device, then counter.
bool isLater(const Change& change, const Change& than)
{
    return std::tie(change.time, change.device, change.counter) >
           std::tie(than.time, than.device, than.counter);
}

// A device's progress: the latest change to each field (kind, key).
using Progress = std::map<std::pair<QString, QString>, Change>;

void merge(Progress& progress, const Change& change)
{
    const auto [held, added] = progress.try_emplace({change.kind, change.key}, change);
    if (!added && isLater(change, held->second))
        held->second = change;
}

QJsonObject toJson(const Change& change)
{
    return QJsonObject{
        {QStringLiteral("id"), change.id},           {QStringLiteral("device"), change.device},
        {QStringLiteral("counter"), change.counter}, {QStringLiteral("time"), change.time},
        {QStringLiteral("kind"), change.kind},       {QStringLiteral("key"), change.key},
        {QStringLiteral("value"), change.value}};
}

Change fromJson(const QJsonObject& object)
{
    return {
        object[QStringLiteral("id")].toString(),       object[QStringLiteral("device")].toString(),
        object[QStringLiteral("counter")].toInteger(), object[QStringLiteral("time")].toInteger(),
        object[QStringLiteral("kind")].toString(),     object[QStringLiteral("key")].toString(),
        object[QStringLiteral("value")].toString()};
}

// What every client of the run saw, added up.
struct Figures {
    std::atomic<int> requests{0};
    std::atomic<int> retries{0};
    std::atomic<int> connectionErrors{0};
    std::atomic<int> serverErrors{0}; // 5xx
    std::atomic<int> tooMany{0};      // 429
    std::atomic<int> storedChanges{0};
    std::mutex postTimesMutex;
    std::vector<double> postTimes; // ms, of each batch post answered 200

    void addPostTime(double time)
    {
        std::lock_guard lock(postTimesMutex);
        postTimes.push_back(time);
    }
};

// Where a client connects: a base address and, over https, the authority
// that signed the service's certificate.
struct Address {
    std::string base;
    std::string caFile;
};

// Requests to one address, repeated on a connection error or a 5xx after a
// short, growing pause, and on a 429 after the wait the service names. Any
// other answer is final.
class RetryingClient {
public:
    RetryingClient(const Address& address, std::string token, Figures& figures)
        : m_client(address.base), m_figures(figures)
    {
        if (!address.caFile.empty()) {
            m_client.set_ca_cert_path(address.caFile);
            m_client.enable_server_certificate_verification(true);
        }
        m_client.set_keep_alive(true);
        m_client.set_connection_timeout(5s);
        m_client.set_read_timeout(60s);
        m_client.set_write_timeout(60s);
        if (!token.empty())
            m_headers.emplace("Authorization", "Bearer " + token);
    }

    // The final answer, or nothing when every try failed.
    std::optional<httplib::Response> get(const std::string& path)
    {
        return send([&] { return m_client.Get(path, m_headers); });
    }
    std::optional<httplib::Response> post(const std::string& path, const std::string& body)
    {
        return send([&] { return m_client.Post(path, m_headers, body, "application/json"); });
    }

private:
    template <typename Request> std::optional<httplib::Response> send(const Request& request)
    {
        for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
            if (attempt > 0)
                ++m_figures.retries;
            ++m_figures.requests;
            const httplib::Result result = request();
            const auto pause =
                std::min<std::chrono::milliseconds>(1s, 50ms * (1 << std::min(attempt, 5)));
            if (!result) {
                ++m_figures.connectionErrors;
                std::this_thread::sleep_for(pause);
            } else if (result->status >= 500) {
                ++m_figures.serverErrors;
                std::this_thread::sleep_for(pause);
            } else if (result->status == 429) {
                ++m_figures.tooMany;
                std::this_thread::sleep_for(std::chrono::seconds(
                    std::max(1, std::atoi(result->get_header_value("Retry-After").c_str()))));
            } else {
                return *result;
            }
        }
        return std::nullopt;
    }

    httplib::Client m_client;
    httplib::Headers m_headers;
    Figures& m_figures;
};

struct Page {
    std::vector<Change> changes;
    qint64 cursor = 0;
    bool more = false;
};

// One page of the account's changes after the cursor; nothing (and why in
// `failure`) when the service did not give one.
std::optional<Page> readPage(RetryingClient& client, qint64 since, QString& failure)
{
    const std::optional<httplib::Response> reply =
        client.get(QStringLiteral("/sync/v1/changes?subject=%1&since=%2&limit=1000")
                       .arg(kSubject)
                       .arg(since)
                       .toStdString());
    if (!reply || reply->status != 200) {
        failure = reply ? QStringLiteral("reading changes: %1 %2")
                              .arg(reply->status)
                              .arg(QString::fromStdString(reply->body))
                        : QStringLiteral("reading changes: no answer");
        return std::nullopt;
    }
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(reply->body)).object();
    Page page{
        {}, object[QStringLiteral("cursor")].toInteger(), object[QStringLiteral("more")].toBool()};
    for (const QJsonValue& change : object[QStringLiteral("changes")].toArray())
        page.changes.push_back(fromJson(change.toObject()));
    return page;
}

// The account's whole change log, in the service's order.
std::optional<std::vector<Change>> readLog(RetryingClient& client, QString& failure)
{
    std::vector<Change> log;
    qint64 cursor = 0;
    for (;;) {
        std::optional<Page> page = readPage(client, cursor, failure);
        if (!page)
            return std::nullopt;
        log.insert(log.end(), page->changes.begin(), page->changes.end());
        cursor = page->cursor;
        if (!page->more)
            return log;
    }
}

// One of an account's devices: makes its changes in batches, posts each
// and reads on from its cursor after it, merging what it reads. Once both
// devices have posted everything, it reads the rest.
class Device {
public:
    Device(QString name, qint64 firstTime, unsigned seed, const Address& front,
           const std::string& token, Figures& figures)
        : m_name(std::move(name)), m_firstTime(firstTime), m_fields(seed),
          m_client(front, token, figures), m_figures(figures)
    {
    }

    void run(std::latch& bothPosted)
    {
        const bool posted = postAll();
        bothPosted.arrive_and_wait();
        if (posted)
            pull();
    }

    const Progress& progress() const { return m_progress; }
    const std::vector<Change>& made() const { return m_made; }
    // The first thing that went wrong; empty when nothing did.
    const QString& failure() const { return m_failure; }

private:
    bool postAll()
    {
        for (int counter = 0; counter < kChangesPerDevice;) {
            QJsonArray batch;
            for (const int end = counter + kChangesPerBatch; counter < end; ++counter) {
                const Change change = make(counter);
                merge(m_progress, change);
                m_made.push_back(change);
                batch.append(toJson(change));
            }
            if (!post(batch) || !pull())
                return false;
        }
        return true;
    }

    // Two changes a millisecond on both devices: equal times are common,
    // and the device and then the counter decide between them.
    Change make(int counter)
    {
        const QString kind = kKinds[m_fields() % kKinds.size()];
        const QString key = QStringLiteral("q%1").arg(m_fields() % kQuestions);
        return {QStringLiteral("%1:%2").arg(m_name).arg(counter),
                m_name,
                counter,
                m_firstTime + counter / 2,
                kind,
                key,
                QStringLiteral("%1 #%2").arg(m_name).arg(counter)};
    }

    bool post(const QJsonArray& batch)
    {
        const std::string body = QJsonDocument(QJsonObject{{QStringLiteral("subject"), kSubject},
                                                           {QStringLiteral("changes"), batch}})
                                     .toJson(QJsonDocument::Compact)
                                     .toStdString();
        const auto start = Clock::now();
        const std::optional<httplib::Response> reply = m_client.post("/sync/v1/changes", body);
        if (!reply || reply->status != 200) {
            m_failure = reply ? QStringLiteral("posting: %1 %2")
                                    .arg(reply->status)
                                    .arg(QString::fromStdString(reply->body))
                              : QStringLiteral("posting: no answer");
            return false;
        }
        m_figures.addPostTime(milliseconds(Clock::now() - start));
        m_figures.storedChanges += int(batch.size());
        return true;
    }

    bool pull()
    {
        for (;;) {
            std::optional<Page> page = readPage(m_client, m_cursor, m_failure);
            if (!page)
                return false;
            for (const Change& change : page->changes)
                merge(m_progress, change);
            m_cursor = page->cursor;
            if (!page->more)
                return true;
        }
    }

    QString m_name;
    qint64 m_firstTime;
    std::minstd_rand m_fields;
    RetryingClient m_client;
    Figures& m_figures;
    Progress m_progress;
    std::vector<Change> m_made;
    qint64 m_cursor = 0;
    QString m_failure;
};

// Registers the account through the front and signs it in: its session
// token, empty when refused.
std::string signIn(const Address& front, const QString& account, Figures& figures)
{
    RetryingClient client(front, {}, figures);
    const std::string query = QStringLiteral("account=%1&md5=%2")
                                  .arg(account, md5HexDigest(QStringLiteral("sync-load-pw")))
                                  .toStdString();
    const auto registered =
        client.get("/mobile/register.php?command=register&name=&phone=&qq=&" + query);
    const auto login = client.get("/mobile/register.php?command=login&" + query);
    if (!registered || registered->body != "true" || !login || login->status != 200)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(login->body))
        .array()
        .first()[QStringLiteral("token")]
        .toString()
        .toStdString();
}

// Runs work(account) for every account, a few accounts at a time.
void forEveryAccount(const std::function<void(int)>& work)
{
    std::atomic<int> next{0};
    std::vector<std::jthread> workers;
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([&] {
            for (int account = next++; account < kAccounts; account = next++)
                work(account);
        });
}

// What the service's logs hold against what the devices posted, over all accounts.
struct LogCheck {
    int unread = 0;      // accounts whose log could not be read
    int lost = 0;        // changes posted and not in the log
    int duplicated = 0;  // extra copies in the log
    int unknown = 0;     // changes in the log nobody posted
    int altered = 0;     // changes in the log unlike the one posted
    int disagreeing = 0; // devices whose progress is not the log's

    void add(const std::vector<Change>& log, const std::vector<const Device*>& devices)
    {
        std::map<QString, const Change*> posted;
        for (const Device* device : devices)
            for (const Change& change : device->made())
                posted.emplace(change.id, &change);
        std::map<QString, int> copies;
        Progress fromLog;
        for (const Change& change : log) {
            merge(fromLog, change);
            if (++copies[change.id] > 1)
                ++duplicated;
            const auto sent = posted.find(change.id);
            if (sent == posted.end())
                ++unknown;
            else if (!(*sent->second == change))
                ++altered;
        }
        for (const auto& [id, change] : posted)
            lost += !copies.contains(id);
        for (const Device* device : devices)
            disagreeing += device->progress() != fromLog;
    }
};

TEST(SyncLoadTest, EveryAccountsDevicesAgreeWithItsLogThroughAnInstanceRestart)
{
    if (!NginxProcess::isInstalled())
        GTEST_SKIP() << "nginx is not installed (Debian package nginx-light)";
    if (!TestAuthority::isInstalled())
        GTEST_SKIP() << "the openssl command is not installed (Debian package openssl)";
    PostgresProcess& postgres = PostgresProcess::shared();
    if (!postgres.isRunning())
        GTEST_SKIP() << "no PostgreSQL here: " << postgres.problem().toStdString();
    const QString database = postgres.createDatabase(QStringLiteral("syncload"));
    ASSERT_FALSE(database.isEmpty());

    QTemporaryDir shared;
    const QString data = shared.filePath(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/banks"));
    for (const QString& folder : {shared.path(), data, data + QStringLiteral("/banks")})
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther);
    const int frontPort = freeLocalPort();
    const TestAuthority authority;
    ASSERT_TRUE(authority.isReady()) << authority.problem().toStdString();
    const Address front{QStringLiteral("https://127.0.0.1:%1").arg(frontPort).toStdString(),
                        authority.caFile().toStdString()};
    // Every client reaches the instances from the front's one address: the
    // limits per client address are raised to let 200 accounts register and
    // sign in and 400 devices connect. The limit per account stays.
    const QStringList instanceArguments{QStringLiteral("--accounts"),
                                        database,
                                        QStringLiteral("--public-url"),
                                        QString::fromStdString(front.base),
                                        QStringLiteral("--trusted-proxy"),
                                        QStringLiteral("127.0.0.1"),
                                        QStringLiteral("--connections-per-address"),
                                        QStringLiteral("1000"),
                                        QStringLiteral("--registrations-per-hour"),
                                        QString::number(kAccounts * 12),
                                        QStringLiteral("--sign-ins-per-minute"),
                                        QString::number(kAccounts * 12)};
    ServerProcess first(instanceArguments, data);
    ServerProcess second(instanceArguments, data);
    ASSERT_TRUE(first.isRunning() && second.isRunning());
    const auto hostAndPort = [](const QString& url) {
        const QUrl parsed(url);
        return QStringLiteral("%1:%2").arg(parsed.host()).arg(parsed.port());
    };
    NginxProcess nginx(frontPort, authority, data, hostAndPort(first.url()),
                       hostAndPort(second.url()));
    ASSERT_TRUE(nginx.isRunning()) << "nginx did not start with deploy/nginx/orvane.conf.in";

    Figures setup;
    std::vector<std::string> tokens(kAccounts);
    const auto signInStart = Clock::now();
    forEveryAccount([&](int account) {
        tokens[std::size_t(account)] =
            signIn(front, QStringLiteral("sync_load_%1").arg(account), setup);
    });
    const double signInTime = milliseconds(Clock::now() - signInStart);
    ASSERT_EQ(std::count(tokens.begin(), tokens.end(), std::string()), 0)
        << "some accounts could not sign in";

    // Both devices of an account share its session: the service knows accounts, not devices.
    Figures figures;
    const qint64 firstTime = QDateTime::currentMSecsSinceEpoch() - 3'600'000;
    std::vector<std::unique_ptr<Device>> devices;
    for (int account = 0; account < kAccounts; ++account)
        for (const QString& name : {QStringLiteral("phone"), QStringLiteral("tablet")})
            devices.push_back(std::make_unique<Device>(name, firstTime,
                                                       unsigned(devices.size() + 1), front,
                                                       tokens[std::size_t(account)], figures));
    std::vector<std::unique_ptr<std::latch>> bothPosted;
    for (int account = 0; account < kAccounts; ++account)
        bothPosted.push_back(std::make_unique<std::latch>(2));

    const auto syncStart = Clock::now();
    std::atomic<int> finished{0};
    std::vector<std::thread> running;
    for (std::size_t i = 0; i < devices.size(); ++i)
        running.emplace_back([&, i] {
            devices[i]->run(*bothPosted[i / 2]);
            ++finished;
        });

    // Midway, the first instance dies and comes back on its address.
    constexpr int kTotal = kAccounts * 2 * kChangesPerDevice;
    while (figures.storedChanges < kTotal / 2 && finished < int(devices.size()))
        std::this_thread::sleep_for(20ms);
    const int storedAtKill = figures.storedChanges;
    const auto killedAt = Clock::now();
    first.kill();
    std::this_thread::sleep_for(1s);
    const bool restarted = first.restart();
    const double downTime = milliseconds(Clock::now() - killedAt);

    for (std::thread& device : running)
        device.join();
    const double syncTime = milliseconds(Clock::now() - syncStart);
    ASSERT_TRUE(restarted) << "the killed instance did not start again on its address";
    // nginx logs a line for each request an instance failed (refused, cut
    // off), and tries the request on the other.
    const QStringList nginxErrors = nginx.errorLog().split(u'\n');
    const auto failedUpstream =
        std::count_if(nginxErrors.cbegin(), nginxErrors.cend(), [](const QString& line) {
            return line.contains(QStringLiteral("upstream"));
        });
    EXPECT_GT(failedUpstream, 0) << "no request met the killed instance";

    int failedDevices = 0;
    for (const auto& device : devices)
        if (!device->failure().isEmpty() && failedDevices++ == 0)
            ADD_FAILURE() << "a device failed: " << device->failure().toStdString();
    EXPECT_EQ(failedDevices, 0);

    // Every account's log read through the front; one also straight from the restarted instance.
    const auto checkStart = Clock::now();
    Figures checking;
    LogCheck check;
    std::mutex checkMutex;
    forEveryAccount([&](int account) {
        RetryingClient client(front, tokens[std::size_t(account)], checking);
        QString failure;
        const std::optional<std::vector<Change>> log = readLog(client, failure);
        std::lock_guard lock(checkMutex);
        if (!log) {
            if (check.unread++ == 0)
                ADD_FAILURE() << "account " << account << ": " << failure.toStdString();
            return;
        }
        check.add(*log, {devices[std::size_t(2 * account)].get(),
                         devices[std::size_t(2 * account + 1)].get()});
    });
    const double checkTime = milliseconds(Clock::now() - checkStart);
    EXPECT_EQ(check.unread, 0);
    EXPECT_EQ(check.lost, 0);
    EXPECT_EQ(check.duplicated, 0);
    EXPECT_EQ(check.unknown, 0);
    EXPECT_EQ(check.altered, 0);
    EXPECT_EQ(check.disagreeing, 0);
    {
        RetryingClient direct({first.url().toStdString(), {}}, tokens.front(), checking);
        QString failure;
        const std::optional<std::vector<Change>> log = readLog(direct, failure);
        ASSERT_TRUE(log) << failure.toStdString();
        EXPECT_EQ(log->size(), std::size_t(2 * kChangesPerDevice));
    }

    std::printf("\nprogress sync through nginx, two instances and PostgreSQL (%u cores)\n",
                std::thread::hardware_concurrency());
    std::printf("  %d accounts x 2 devices x %d changes, %d a batch\n", kAccounts,
                kChangesPerDevice, kChangesPerBatch);
    std::printf("  sign-ins: %.1f s for %d accounts (registered and signed in)\n",
                signInTime / 1000, kAccounts);
    std::printf("  sync: %.1f s; %d requests, %d retries (%d connection errors, %d 5xx, %d 429)\n",
                syncTime / 1000, figures.requests.load(), figures.retries.load(),
                figures.connectionErrors.load(), figures.serverErrors.load(),
                figures.tooMany.load());
    std::printf("  batch posts (%zu): p50 %.0f ms, p99 %.0f ms, max %.0f ms\n",
                figures.postTimes.size(), percentile(figures.postTimes, 0.5),
                percentile(figures.postTimes, 0.99), percentile(figures.postTimes, 1.0));
    std::printf("  instance 1 killed at %d of %d changes stored, serving again after %.0f ms; "
                "nginx met it down %lld times and sent those requests to the other\n",
                storedAtKill, kTotal, downTime, static_cast<long long>(failedUpstream));
    std::printf("  logs read and checked in %.1f s: %d lost, %d duplicated, %d unknown, %d "
                "altered; %d devices disagreeing\n",
                checkTime / 1000, check.lost, check.duplicated, check.unknown, check.altered,
                check.disagreeing);
}

} // namespace
