// Storing one batch of progress changes as the app posts them (500, its
// largest), against a real service on each kind of store: the SQLite file
// and a private PostgreSQL. Target: the p99 under 500 ms. Each batch holds
// new changes, so every one is written, none skipped as a resend.
// sync_load_test checks that nothing is lost under load; this says how fast.
#include "tests/support/Latencies.h"
#include "tests/support/PostgresProcess.h"
#include "tests/support/ServerProcess.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <httplib.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using Clock = std::chrono::steady_clock;

using Latencies::percentile;

namespace {

// Each batch holds 500 changes spread over 2,000 question keys. Counters past 1999 wrap, so
// counter 2500 targets question 500.
constexpr int kChangesPerBatch = 500;
constexpr int kQuestions = 2000;

// A batch of the app's question fields: verdicts, favourites and notes.
std::string batchOf(int firstCounter)
{
    QJsonArray changes;
    // Counters run on from firstCounter, and BM_PostBatch advances it by 500 per batch. Each id
    // "bench:<counter>" is therefore new within a run.
    for (int counter = firstCounter; counter < firstCounter + kChangesPerBatch; ++counter) {
        const int question = counter % kQuestions;
        QJsonValue value;
        QString kind;
        // The kind follows counter % 3 and the value counter % 2. Counter 4 is a favourite set to
        // true, and counter 3 a verdict of "wrong". Over any six counters each kind takes both
        // values.
        switch (counter % 3) {
        case 0:
            kind = QStringLiteral("verdict");
            value = counter % 2 == 0 ? QStringLiteral("right") : QStringLiteral("wrong");
            break;
        case 1:
            kind = QStringLiteral("favourite");
            value = counter % 2 == 0;
            break;
        default:
            kind = QStringLiteral("note");
            value = QStringLiteral("第%1题：先辨寒热虚实，再定治法方药。").arg(question);
        }
        // The time is a fixed base plus the counter, so later changes always carry later times.
        changes.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("bench:%1").arg(counter)},
                                   {QStringLiteral("device"), QStringLiteral("bench")},
                                   {QStringLiteral("counter"), counter},
                                   {QStringLiteral("time"), qint64(1'700'000'000'000) + counter},
                                   {QStringLiteral("kind"), kind},
                                   {QStringLiteral("key"), QString::number(question)},
                                   {QStringLiteral("value"), value}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("subject"), QStringLiteral("zyys")},
                                     {QStringLiteral("changes"), changes}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

// Argument: 0 for the SQLite store, 1 for PostgreSQL.
void BM_PostBatch(benchmark::State& state)
{
    // Both store kinds start the server with this request allowance. The PostgreSQL case also adds
    // its own accounts database.
    QStringList arguments{QStringLiteral("--sync-requests-per-minute"), QStringLiteral("1000000")};
    if (state.range(0) == 1) {
        PostgresProcess& postgres = PostgresProcess::shared();
        const QString database = postgres.createDatabase(QStringLiteral("sync_bench"));
        // An empty database name means PostgreSQL could not be set up, so that argument is
        // skipped.
        if (database.isEmpty()) {
            state.SkipWithError("no PostgreSQL here");
            return;
        }
        arguments << QStringLiteral("--accounts") << database;
    }
    // A fresh server is started for each argument. The benchmark stops if the server is not
    // running or returned no session token.
    const ServerProcess server(arguments);
    const std::string token =
        server.sessionToken(QStringLiteral("bench_user"), QStringLiteral("sync-bench-pw"))
            .toStdString();
    if (!server.isRunning() || token.empty()) {
        state.SkipWithError("the service did not start or sign in");
        return;
    }
    const QUrl url(server.url());
    httplib::Client client(url.host().toStdString(), url.port());
    // Keep-alive lets later posts reuse one connection, so most timings include no connection
    // setup.
    client.set_keep_alive(true);
    const httplib::Headers bearer{{"Authorization", "Bearer " + token}};

    std::vector<double> times;
    int failed = 0;
    int counter = 0;
    for (auto _ : state) {
        // The body is built before the clock starts, which keeps JSON building out of the measured
        // time.
        const std::string body = batchOf(counter);
        counter += kChangesPerBatch;
        const auto start = Clock::now();
        const httplib::Result reply =
            client.Post("/sync/v1/changes", bearer, body, "application/json");
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        // With UseManualTime, only the post's elapsed time is reported. Failed posts are still
        // timed and counted in the percentiles.
        state.SetIterationTime(elapsed.count());
        failed += !reply || reply->status != 200;
        times.push_back(elapsed.count() * 1000);
    }
    state.SetLabel(state.range(0) == 1 ? "postgresql" : "sqlite");
    state.counters["p50_ms"] = percentile(times, 0.5);
    state.counters["p99_ms"] = percentile(times, 0.99);
    state.counters["failed"] = failed;
}
// Each store kind takes 200 batches, so the p99 rests on the two slowest posts.
BENCHMARK(BM_PostBatch)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The application object is made before benchmarks run and kept for their whole lifetime.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
