// The service under load, on loopback, bounded in count. It checks that
// every request is answered, however long a busy machine takes, and prints
// the latencies; their targets are service_load_bench's. The service trusts 127.0.0.1 as its front,
// so each real client is named by its own X-Real-IP; a hostile client connects from 127.0.0.2, an
// address of its own.
#include "server/PublishedCatalogue.h"
#include "tests/support/Latencies.h"
#include "tests/support/RawConnection.h"
#include "tests/support/ServerProcess.h"
#include "workspace/Digest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using Latencies::milliseconds;
using Latencies::percentile;

namespace {

const QString kPassword = QStringLiteral("load-test-pw");
const char kHostile[] = "127.0.0.2";
// Longer than any machine takes to answer; the service's own deadlines still hold.
constexpr std::chrono::hours kNoDeadline{1};

class ServiceLoadTest : public ::testing::Test {
protected:
    ServiceLoadTest() : m_server({QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1")})
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning());
        const QUrl url(m_server.url());
        m_host = url.host().toStdString();
        m_port = url.port();
        QTemporaryDir work;
        const QString archive = work.filePath(QStringLiteral("a.zip"));
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100000, 'z'));
        file.close();
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(
                PublishedCatalogue(m_server.dataFolder())
                    .publish(archive, {QStringLiteral("中医"), QStringLiteral("全国"), QString(),
                                       QStringLiteral("科目%1").arg(i), QStringLiteral("zy"),
                                       QStringLiteral("s%1").arg(i), QStringLiteral("1")}),
                QString());
        httplib::Client client(m_host, m_port);
        auto registered = client.Get(
            "/mobile/register.php?command=register&account=load_user&name=&phone=&qq=&md5=" +
            md5HexDigest(kPassword).toStdString());
        ASSERT_TRUE(registered && registered->body == "true");
    }

    // One sign-in on a new connection, as the app makes it, by the client
    // the front names `from`; its latency, or a negative number when it failed.
    // Waits as long as the answer takes: a sign-in is lost only when none comes.
    double signIn(const std::string& from)
    {
        httplib::Client client(m_host, m_port);
        client.set_read_timeout(kNoDeadline);
        client.set_write_timeout(kNoDeadline);
        const auto start = Clock::now();
        auto reply = client.Get("/mobile/register.php?command=login&account=load_user&md5=" +
                                    md5HexDigest(kPassword).toStdString(),
                                {{"X-Real-IP", from}});
        const double elapsed = milliseconds(Clock::now() - start);
        return reply && reply->status == 200 && reply->body.find("load_user") != std::string::npos
                   ? elapsed
                   : -1;
    }

    double medianSignIn(int count, const std::string& from)
    {
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            const double time = signIn(from);
            EXPECT_GE(time, 0) << "sign-in " << i << " failed";
            times.push_back(time);
        }
        return percentile(times, 0.5);
    }

    // Ten sign-ins of a real client while `threads` threads run the attack
    // (until told to stop); their median. The attacker would run on a machine
    // of its own: here its threads take the cores only when the service and
    // the real client leave them, so that the figure is the service's.
    double medianSignInBeside(int threads, const std::string& from,
                              const std::function<void(const std::atomic<bool>&)>& attack)
    {
        std::atomic<bool> running{true};
        std::vector<std::thread> attackers;
        for (int i = 0; i < threads; ++i)
            attackers.emplace_back([&] {
                ::setpriority(PRIO_PROCESS, ::gettid(), 19);
                attack(running);
            });
        std::this_thread::sleep_for(1s); // under way
        const double median = medianSignIn(10, from);
        running = false;
        for (std::thread& attacker : attackers)
            attacker.join();
        return median;
    }

    ServerProcess m_server;
    std::string m_host;
    int m_port = 0;
};

TEST_F(ServiceLoadTest, SlowClientsAndASignInFloodLeaveEveryoneAnswered)
{
    const double unloaded = medianSignIn(10, "10.9.0.1");

    // 64 clients that send a header line every 4 s and never finish.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<RawConnection>(m_port));
        ASSERT_TRUE(slow.back()->send("GET /mobi/verData.php HTTP/1.1\r\nX-Slow: 0\r\n"));
    }
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        for (int tick = 1; trickling; ++tick) {
            for (int waited = 0; waited < 40 && trickling; ++waited)
                std::this_thread::sleep_for(100ms);
            for (auto& connection : slow)
                connection->send("X-Slow: " + std::to_string(tick) + "\r\n");
        }
    });
    const auto slowSince = Clock::now();
    const double besideSlowClients = medianSignIn(10, "10.9.0.2");
    int stillOpen = 0;
    for (auto& connection : slow)
        stillOpen += !connection->closedWithin(0ms);
    // The service's request deadline (10 s) cuts them, rightly, on a machine
    // too busy to sign in ten times before it.
    const bool withinTheirDeadline = Clock::now() - slowSince < 10s;
    trickling = false;
    trickle.join();
    slow.clear();
    if (withinTheirDeadline) {
        EXPECT_EQ(stillOpen, 64) << "slow clients are held, not refused, within their deadline";
    }

    // 200 sign-ins at once, and a catalogue reader beside them.
    constexpr int kFlood = 200;
    std::vector<double> flood(kFlood, -1);
    std::barrier go(kFlood + 1);
    std::atomic<bool> flooding{true};
    std::vector<double> catalogue;
    int catalogueErrors = 0;
    std::thread reader([&] {
        go.arrive_and_wait();
        httplib::Client client(m_host, m_port);
        while (flooding) {
            const auto start = Clock::now();
            client.set_read_timeout(kNoDeadline);
            auto reply = client.Get("/mobi/verData.php?type=iphone");
            if (!reply || reply->status != 200)
                ++catalogueErrors;
            else
                catalogue.push_back(milliseconds(Clock::now() - start));
            std::this_thread::sleep_for(5ms);
        }
    });
    std::vector<std::thread> clients;
    for (int i = 0; i < kFlood; ++i)
        clients.emplace_back([&, i] {
            go.arrive_and_wait();
            flood[std::size_t(i)] =
                signIn("10.8." + std::to_string(i / 256) + "." + std::to_string(i % 256));
        });
    const auto floodStart = Clock::now();
    for (std::thread& client : clients)
        client.join();
    const double floodTotal = milliseconds(Clock::now() - floodStart);
    flooding = false;
    reader.join();
    const auto errors = std::count_if(flood.begin(), flood.end(), [](double t) { return t < 0; });
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(catalogueErrors, 0);
    EXPECT_FALSE(catalogue.empty());

    // The app's catalogue load: two chained requests on one kept-alive connection.
    std::vector<double> chained;
    for (int i = 0; i < 20; ++i) {
        httplib::Client client(m_host, m_port);
        const auto start = Clock::now();
        auto first = client.Get("/mobi/verProgram.php?type=iphone");
        auto second = client.Get("/mobi/verData.php?type=iphone");
        EXPECT_TRUE(first && second && second->status == 200);
        chained.push_back(milliseconds(Clock::now() - start));
    }

    std::printf("\nservice load on loopback (%u cores)\n", std::thread::hardware_concurrency());
    std::printf("  sign-in, unloaded, median of 10:                 %7.1f ms\n", unloaded);
    std::printf("  sign-in beside 64 slow clients, median of 10:    %7.1f ms  (%+.1f ms; %d of "
                "them still held)\n",
                besideSlowClients, besideSlowClients - unloaded, stillOpen);
    std::vector<double> answered;
    for (double t : flood)
        if (t >= 0)
            answered.push_back(t);
    std::printf("  200 concurrent sign-ins: %lld errors, p50 %.0f ms, p99 %.0f ms, max %.0f ms, "
                "all done in %.0f ms\n",
                static_cast<long long>(errors), percentile(answered, 0.5),
                percentile(answered, 0.99), percentile(answered, 1.0), floodTotal);
    std::printf("  catalogue during the flood (%zu requests): p50 %.1f ms, p99 %.1f ms, max %.1f "
                "ms\n",
                catalogue.size(), percentile(catalogue, 0.5), percentile(catalogue, 0.99),
                percentile(catalogue, 1.0));
    std::printf("  catalogue load, two chained requests on one connection: median %.1f ms\n",
                percentile(chained, 0.5));
}

TEST_F(ServiceLoadTest, OneHostileAddressNeitherHoldsTheServiceNorSlowsOthersSigningIn)
{
    const double unloaded = medianSignIn(10, "10.9.1.1");

    // 64 sockets from one address: each sends half a request and, when cut
    // (turned away at once beyond the cap, or at the deadline), reconnects.
    std::atomic<int> opened{0};
    const double besideHeldCap =
        medianSignInBeside(64, "10.9.1.2", [&](const std::atomic<bool>& running) {
            while (running) {
                RawConnection connection(m_port, kHostile);
                ++opened;
                if (!connection.send("GET /mobi/verData.php HTTP/1.1\r\nHost: t\r\nX-Hold: 1\r\n"))
                    continue;
                while (running && !connection.closedWithin(100ms)) {
                }
            }
        });

    // 64 sockets from one address signing in to a real account, one request
    // per connection, as fast as they are answered.
    std::atomic<int> answered{0};
    std::atomic<int> limited{0};
    std::atomic<int> turnedAway{0};
    const std::string request = "GET /mobile/register.php?command=login&account=load_user&md5=" +
                                md5HexDigest(kPassword).toStdString() +
                                " HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";
    const double besideFlood =
        medianSignInBeside(64, "10.9.1.3", [&](const std::atomic<bool>& running) {
            while (running) {
                RawConnection connection(m_port, kHostile);
                connection.send(request);
                const std::string reply = connection.readUntilClosed(10s);
                answered += reply.starts_with("HTTP/1.1 200");
                limited += reply.starts_with("HTTP/1.1 429");
                turnedAway += reply.starts_with("HTTP/1.1 503");
            }
        });
    EXPECT_GT(limited + turnedAway, 0) << "the flood was never held back";

    const auto within = [unloaded](double loaded) {
        return loaded - unloaded <= 100 ? "met" : "NOT met";
    };
    std::printf("\none hostile address (%s) beside a real client\n", kHostile);
    std::printf("  sign-in, unloaded, median of 10:                          %7.1f ms\n", unloaded);
    std::printf("  sign-in while it holds its connection cap, median of 10:  %7.1f ms  (%+.1f ms; "
                "target within 100 ms: %s); %d hostile connections opened\n",
                besideHeldCap, besideHeldCap - unloaded, within(besideHeldCap), opened.load());
    std::printf("  sign-in while it floods sign-ins, median of 10:           %7.1f ms  (%+.1f ms; "
                "target within 100 ms: %s); its sign-ins: %d answered, %d limited (429), "
                "%d turned away (503)\n",
                besideFlood, besideFlood - unloaded, within(besideFlood), answered.load(),
                limited.load(), turnedAway.load());
}

} // namespace
