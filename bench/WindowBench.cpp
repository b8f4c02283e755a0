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
#include "bank/SearchIndex.h"
#include "bench/SyntheticBankFixture.h"
#include "bench/WindowSteps.h"
#include "platform/InterfaceFont.h"
#include "prep/PrepClock.h"
#include "prep/ReviewSchedule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kChapters = 500;
constexpr int kAnswers = 100000;
constexpr int kDays = 365;
constexpr int kDue = 20000;
constexpr int kMockQuestions = 100;
constexpr double kGoalMs = 100;
const QString kSearchWord = QStringLiteral("脏腑");

struct Flavour {
    const char* name;
    BankSchema::Layout layout;
};
const Flavour kFlavours[] = {
    {"typed", {BankSchema::ColumnTypes::Integer, true}},
    {"untyped", {BankSchema::ColumnTypes::Untyped, false}},
};

int questionCount()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("ORVANE_WINDOW_BENCH_QUESTIONS", &ok);
    return ok && asked > 0 ? asked : 200000;
}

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

// The bank of a flavour, written by a child process so that generating it
// leaves no trace in this process's memory.
QString bankFile(const Flavour& flavour)
{
    static QTemporaryDir made;
    const QString kept = qEnvironmentVariable("ORVANE_WINDOW_BENCH_BANKS");
    const QString folder = kept.isEmpty() ? made.path() : kept;
    const QString path = QStringLiteral("%1/%2-%3.db")
                             .arg(folder, QString::fromLatin1(flavour.name))
                             .arg(questionCount());
    if (QFile::exists(path))
        return path;
    QElapsedTimer clock;
    clock.start();
    const int exit = QProcess::execute(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--write-bank"), path, QString::fromLatin1(flavour.name)});
    if (exit != 0)
        qFatal("could not generate the %s bank", flavour.name);
    std::printf("generated the %s bank of %d questions in %.1f s\n", flavour.name, questionCount(),
                double(clock.elapsed()) / 1000);
    return path;
}

// The user's data the steps read: exam settings for a 100-question paper, a
// year's answer log, questions due for review and the search index.
void prepareUser(WindowWalk& walk)
{
    Session& session = walk.session();
    DAO dao(session.databaseManager());
    StringDictionary chapters;
    for (const CategoryDTOPtr& chapter : dao.getAllCategory())
        chapters.insert(chapter->categoryId, QStringLiteral("1"));
    session.dbModel().saveCategorySet(chapters);
    session.dbModel().saveTypeSet({{QStringLiteral("1"), QString::number(kMockQuestions)}});

    QStringList ids;
    for (const auto& [questionId, chapterId] : dao.questionChapters())
        ids.append(questionId);
    UserStore& store = *session.store();
    const QString subject = session.subject();
    // Answers every day of the year up to the day before yesterday, in waking
    // hours; seven in ten right. Then, yesterday, a wrong answer to each of
    // the first questions, which makes them due today.
    QRandomGenerator random(20261213);
    const QDateTime start(PrepClock::today().addDays(1 - kDays), QTime(8, 0));
    QList<AnswerRecord> batch;
    const auto flush = [&] {
        if (!ReviewSchedule::record(store, batch))
            qFatal("cannot write the answer log");
        batch.clear();
    };
    for (int i = 0; i < kAnswers; ++i) {
        const int day = i * (kDays - 2) / kAnswers;
        const int roll = int(random.bounded(100));
        batch.append({start.addDays(day).addSecs(random.bounded(14 * 3600)), subject,
                      ids.at(random.bounded(int(ids.size()))), QStringLiteral("A"),
                      roll < 70   ? AnswerRecord::Verdict::Right
                      : roll < 95 ? AnswerRecord::Verdict::Wrong
                                  : AnswerRecord::Verdict::NotMarked});
        if (batch.size() == 5000)
            flush();
    }
    const QDateTime yesterday(PrepClock::today().addDays(-1), QTime(8, 0));
    for (int i = 0; i < std::min<int>(kDue, int(ids.size())); ++i) {
        batch.append({yesterday.addSecs(i % 36000), subject, ids.at(i), QStringLiteral("E"),
                      AnswerRecord::Verdict::Wrong});
        if (batch.size() == 5000)
            flush();
    }
    flush();
    std::printf("answer log: %d answers, %lld due now\n",
                kAnswers + std::min<int>(kDue, int(ids.size())),
                qlonglong(ReviewSchedule::dueNow(store, subject, PrepClock::now()).size()));

    QElapsedTimer clock;
    clock.start();
    const QString installed = session.installedDBPath();
    if (!SearchIndex::ensure(installed, session.bankPassphrase(), SearchIndex::pathFor(installed)))
        qFatal("the search index could not be built");
    std::printf("search index built in %.1f s\n", double(clock.elapsed()) / 1000);
}

struct World {
    explicit World(const Flavour& flavour)
        : walk(QStringLiteral("bench_%1").arg(QString::fromLatin1(flavour.name)),
               QStringLiteral("window_%1").arg(QString::fromLatin1(flavour.name)),
               bankFile(flavour))
    {
        std::printf("memory once signed in: %s\n", qPrintable(memoryLine()));
        prepareUser(walk);
        std::printf("memory once the user's data is in: %s\n", qPrintable(memoryLine()));
        walk.backHome();
        walk.home()->viewWillAppear(); // the 备考 page counts the due questions again
    }
    WindowWalk walk;
};

// One world at a time: the previous flavour's goes before the next is made.
std::unique_ptr<World> g_world;
const Flavour* g_worldFlavour = nullptr;

void endWalk()
{
    if (g_world)
        std::printf("memory after the %s walk: %s\n", g_worldFlavour->name,
                    qPrintable(memoryLine()));
    g_world.reset();
}

WindowWalk& walkOf(const Flavour& flavour)
{
    if (g_worldFlavour != &flavour) {
        endWalk();
        g_world = std::make_unique<World>(flavour);
        g_worldFlavour = &flavour;
    }
    return g_world->walk;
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
    if (argc == 4 && qstrcmp(argv[1], "--write-bank") == 0) {
        const bool typed = qstrcmp(argv[3], kFlavours[0].name) == 0;
        writeSyntheticBank({questionCount(), kChapters, kFlavours[typed ? 0 : 1].layout},
                           QString::fromLocal8Bit(argv[2]));
        return 0;
    }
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

    std::printf("window walk on banks of %d questions in %d chapters\n", questionCount(),
                kChapters);
    const QList<WindowStep> steps = windowSteps(kSearchWord);
    for (const Flavour& flavour : kFlavours)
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
