// The service's latency under load, on loopback, against its targets on a
// quiet machine: a sign-in beside 64 slow clients within 100 ms of one on an
// idle service, and the catalogue's p99 under 50 ms while 200 clients sign
// in at once. service_load_test checks that everyone is answered; this says
// how fast. The service trusts 127.0.0.1 as its front, so each client is
// named by its own X-Real-IP.
#include "server/PublishedCatalogue.h"
#include "tests/support/Latencies.h"
#include "tests/support/RawConnection.h"
#include "tests/support/ServerProcess.h"
#include "workspace/Digest.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using Latencies::milliseconds;
using Latencies::percentile;

namespace {

const QString kPassword = QStringLiteral("load-bench-pw");

struct Service {
    Service() : server({QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1")})
    {
        if (!server.isRunning())
            qFatal("the service did not start");
        const QUrl url(server.url());
        host = url.host().toStdString();
        port = url.port();
        QTemporaryDir work;
        const QString archive = work.filePath(QStringLiteral("a.zip"));
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the archive");
        file.write(QByteArray(100000, 'z'));
        file.close();
        for (int i = 0; i < 12; ++i)
            PublishedCatalogue(server.dataFolder())
                .publish(archive, {QStringLiteral("中医"), QStringLiteral("全国"), QString(),
                                   QStringLiteral("科目%1").arg(i), QStringLiteral("zy"),
                                   QStringLiteral("s%1").arg(i), QStringLiteral("1")});
        httplib::Client client(host, port);
        auto registered = client.Get(
            "/mobile/register.php?command=register&account=bench_user&name=&phone=&qq=&md5=" +
            md5HexDigest(kPassword).toStdString());
        if (!registered || registered->body != "true")
            qFatal("cannot register the bench account");
    }

    // One sign-in on a new connection, as the app makes it; its latency, or
    // a negative number when it failed.
    double signIn(const std::string& from) const
    {
        httplib::Client client(host, port);
        client.set_read_timeout(std::chrono::minutes(10));
        const auto start = Clock::now();
        auto reply = client.Get("/mobile/register.php?command=login&account=bench_user&md5=" +
                                    md5HexDigest(kPassword).toStdString(),
                                {{"X-Real-IP", from}});
        const double elapsed = milliseconds(Clock::now() - start);
        return reply && reply->status == 200 ? elapsed : -1;
    }

    ServerProcess server;
    std::string host;
    int port = 0;
};

Service& service()
{
    static Service shared;
    return shared;
}

void reportSignIns(benchmark::State& state, const std::vector<double>& times, int failed)
{
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["failed"] = failed;
}

// Argument: slow clients held open beside the sign-ins (0: an idle service).
// Each slow client sends a header line every 4 s and never finishes.
void BM_SignIn(benchmark::State& state)
{
    Service& s = service();
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < state.range(0); ++i) {
        slow.push_back(std::make_unique<RawConnection>(s.port));
        slow.back()->send("GET /mobi/verData.php HTTP/1.1\r\nX-Slow: 0\r\n");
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
    std::vector<double> times;
    int failed = 0;
    for (auto _ : state) {
        const double time = s.signIn("10.9.0." + std::to_string(state.range(0) % 256));
        failed += time < 0;
        times.push_back(time);
    }
    trickling = false;
    trickle.join();
    reportSignIns(state, times, failed);
}
// Target: the median beside 64 slow clients within 100 ms of the idle one.
BENCHMARK(BM_SignIn)->Arg(0)->Arg(64)->Iterations(10)->Unit(benchmark::kMillisecond);

// 200 sign-ins at once, each on a connection of its own, and a catalogue
// reader beside them. Target: the catalogue's p99 under 50 ms.
void BM_SignInFlood(benchmark::State& state)
{
    Service& s = service();
    constexpr int kFlood = 200;
    std::vector<double> answered;
    std::vector<double> catalogue;
    int failed = 0;
    for (auto _ : state) {
        std::vector<double> flood(kFlood, -1);
        std::barrier go(kFlood + 1);
        std::atomic<bool> flooding{true};
        std::thread reader([&] {
            go.arrive_and_wait();
            httplib::Client client(s.host, s.port);
            while (flooding) {
                const auto start = Clock::now();
                auto reply = client.Get("/mobi/verData.php?type=iphone");
                if (reply && reply->status == 200)
                    catalogue.push_back(milliseconds(Clock::now() - start));
                std::this_thread::sleep_for(5ms);
            }
        });
        std::vector<std::thread> clients;
        for (int i = 0; i < kFlood; ++i)
            clients.emplace_back([&, i] {
                go.arrive_and_wait();
                flood[std::size_t(i)] =
                    s.signIn("10.8." + std::to_string(i / 256) + "." + std::to_string(i % 256));
            });
        for (std::thread& client : clients)
            client.join();
        flooding = false;
        reader.join();
        for (double time : flood) {
            failed += time < 0;
            if (time >= 0)
                answered.push_back(time);
        }
    }
    state.counters["signin_p50_ms"] = percentile(answered, 0.5);
    state.counters["signin_p99_ms"] = percentile(answered, 0.99);
    state.counters["catalogue_p99_ms"] = percentile(catalogue, 0.99);
    state.counters["failed"] = failed;
}
BENCHMARK(BM_SignInFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
