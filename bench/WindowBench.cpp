// The application's window on a generated bank of 200,000 questions in 500
// chapters (ORVANE_WINDOW_BENCH_QUESTIONS for another size), made once with
// typed columns and indexes and once as publishers make banks (untyped
// columns, no indexes). Each step is timed from a press at a point of the
// window to the end of the paint that shows its result, and set beside the
// same work run alone on the main thread with the same bank and cache
// warmth. A step whose result never shows fails the run; times never do.
// ORVANE_WINDOW_BENCH_BANKS names a folder where the generated banks are
// kept between runs.
#include "bank/DAO.h"
#include "bench/WalkData.h"
#include "bench/WindowSteps.h"
#include "platform/InterfaceFont.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMockQuestions = 100;
constexpr double kGoalMs = 100;
const QString kSearchWord = QStringLiteral("脏腑");
using WalkData::Flavour;

// A line of /proc/self/status in kB ("VmRSS"), 0 when it cannot be read.
double statusKb(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).simplified().split(' ').value(0).toDouble();
    return 0;
}

QString memoryLine()
{
    return QStringLiteral("VmRSS %1 MB, VmHWM %2 MB")
        .arg(statusKb("VmRSS") / 1024, 0, 'f', 1)
        .arg(statusKb("VmHWM") / 1024, 0, 'f', 1);
}

// The window signed in on the bank of flavour, with the user's data in and
// exam settings that draw a paper of 100 single-answer questions from every chapter.
std::unique_ptr<WindowWalk> makeWalk(const Flavour& flavour)
{
    const QString user = QStringLiteral("bench_%1").arg(QString::fromLatin1(flavour.name));
    const QString folder = QStringLiteral("window_%1").arg(QString::fromLatin1(flavour.name));
    WindowWalk::install(user, folder, WalkData::bankFile(flavour));
    WalkData::writeUserData(user, folder);
    auto walk = std::make_unique<WindowWalk>(user);
    Session& session = walk->session();
    StringDictionary chapters;
    for (const CategoryDTOPtr& chapter : DAO(session.databaseManager()).getAllCategory())
        chapters.insert(chapter->categoryId, QStringLiteral("1"));
    session.dbModel().saveCategorySet(chapters);
    session.dbModel().saveTypeSet({{QStringLiteral("1"), QString::number(kMockQuestions)}});
    std::printf("memory once the %s walk is signed in: %s\n", flavour.name,
                qPrintable(memoryLine()));
    return walk;
}

// One walk at a time: the previous flavour's goes before the next is made.
std::unique_ptr<WindowWalk> g_walk;
const Flavour* g_walkFlavour = nullptr;

void endWalk()
{
    if (g_walk)
        std::printf("memory after the %s walk: %s\n", g_walkFlavour->name,
                    qPrintable(memoryLine()));
    g_walk.reset();
}

WindowWalk& walkOf(const Flavour& flavour)
{
    if (g_walkFlavour != &flavour) {
        endWalk();
        g_walk = makeWalk(flavour);
        g_walkFlavour = &flavour;
    }
    return *g_walk;
}

struct Row {
    QString flavour;
    QString step;
    double medianMs = 0;
    double maxMs = 0;
    double baselineMs = 0;
    bool measured = false;
};
std::vector<Row> g_rows;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void runStep(benchmark::State& state, const Flavour& flavour, const WindowStep& step)
{
    WindowWalk& walk = walkOf(flavour);
    Row row{QString::fromLatin1(flavour.name), step.name};
    std::vector<double> times;
    std::vector<double> baselines;
    QString failure;
    for (auto _ : state) {
        // Round 0 warms the caches of both and is not counted.
        for (int round = 0; round <= step.rounds && failure.isEmpty(); ++round) {
            QWidget* control = step.prepare(walk, round);
            if (!control) {
                failure = QStringLiteral("the control to press was not on screen");
                break;
            }
            // The baseline runs while the window and the bank are idle, right before the press.
            walk.settleBank();
            QElapsedTimer clock;
            clock.start();
            step.baseline(walk, round);
            const double baselineMs = double(clock.nsecsElapsed()) / 1e6;
            const std::optional<double> ms =
                walk.timeTap(control, [&] { return step.shown(walk); });
            if (!ms) {
                failure = QStringLiteral("the result never showed; on show: ") + walk.describe();
                break;
            }
            step.leave(walk);
            if (round > 0) {
                times.push_back(*ms);
                baselines.push_back(baselineMs);
            }
        }
        if (!failure.isEmpty()) {
            state.SkipWithError(qPrintable(step.name + QStringLiteral(": ") + failure));
            break;
        }
        state.SetIterationTime(median(times) / 1000);
    }
    walk.backHome();
    row.measured = failure.isEmpty() && !times.empty();
    if (row.measured) {
        row.medianMs = median(times);
        row.maxMs = *std::max_element(times.begin(), times.end());
        row.baselineMs = median(baselines);
        state.counters["median_ms"] = row.medianMs;
        state.counters["max_ms"] = row.maxMs;
        state.counters["baseline_ms"] = row.baselineMs;
        state.counters["rss_mb"] = statusKb("VmRSS") / 1024;
        state.counters["ratio"] = row.medianMs / std::max(row.baselineMs, 0.001);
    }
    g_rows.push_back(row);
}

void printTable(const QString& memory)
{
    std::printf("\n%-8s %-26s %10s %10s %12s %8s  %s\n", "bank", "step", "median ms", "max ms",
                "baseline ms", "ratio", "goal < 100 ms");
    int misses = 0;
    for (const Row& row : g_rows) {
        if (!row.measured) {
            std::printf("%-8s %-26s %s\n", qPrintable(row.flavour), qPrintable(row.step),
                        "NOT MEASURED");
            continue;
        }
        const bool missed = row.medianMs >= kGoalMs;
        misses += missed ? 1 : 0;
        std::printf("%-8s %-26s %10.1f %10.1f %12.1f %8.1f  %s\n", qPrintable(row.flavour),
                    qPrintable(row.step), row.medianMs, row.maxMs, row.baselineMs,
                    row.medianMs / std::max(row.baselineMs, 0.001), missed ? "MISSED" : "ok");
    }
    std::printf("%d step(s) miss the goal of %.0f ms; memory after the walk: %s (goal < 150 MB)\n",
                misses, kGoalMs, qPrintable(memory));
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> exit = WalkData::runChildJob(argc, argv))
        return *exit;
    // Every folder the application writes to lies in a throwaway home.
    QTemporaryDir home;
    qputenv("ORVANE_HOME", home.path().toUtf8());
    qputenv("ORVANE_SYSTEM_CONFIG", "/nonexistent/orvane.conf");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InterfaceFont::apply();
    QStandardPaths::setTestModeEnabled(true);

    std::printf("window walk on banks of %d questions\n", WalkData::questionCount());
    const QList<WindowStep> steps =
        windowSteps(kSearchWord, std::min(DAO::kSearchLimit, WalkData::questionCount()));
    for (const Flavour& flavour : WalkData::kFlavours)
        for (const WindowStep& step : steps)
            benchmark::RegisterBenchmark(
                qPrintable(QStringLiteral("BM_Window/%1/%2")
                               .arg(QString::fromLatin1(flavour.name), step.name)),
                [&flavour, &step](benchmark::State& state) { runStep(state, flavour, step); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const QString memory = memoryLine();
    endWalk();
    printTable(memory);
    const bool allMeasured =
        std::all_of(g_rows.begin(), g_rows.end(), [](const Row& row) { return row.measured; });
    return allMeasured ? 0 : 1;
}
