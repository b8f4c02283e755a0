// Each account answers into its own copy of the installed bank. On a
// 200,000-question bank in 500 chapters (publishers' layout: untyped columns,
// no indexes): the one-time cost of making an account's copy, and the steps
// of practice through the account's manager (which checks its copy against
// the installed bank at every open) beside the same steps on the installed
// file through a plain manager, as before accounts had copies.
#include "bank/AccountCopy.h"
#include "bank/DAO.h"
#include "engine/ExamModel.h"
#include "tools/BankDatabase.h"
#include "tools/SyntheticBank.h"
#include "workspace/BankLocation.h"
#include "workspace/Configuration.h"
#include "workspace/DBPathModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Built once and shared by every benchmark. It writes the synthetic bank into the temporary Caches
// folder, then sets up two managers with the same passphrase: one opens the installed file
// directly, and the other opens the account's copy under Documents and takes the installed file as
// the copy's source.
struct Fixture {
    Fixture()
    {
        settings = std::make_unique<DBPathModel>(QStringLiteral("bench"), documents());
        settings->saveCurrentDBPath(QStringLiteral("synth_bank"));
        installed =
            BankLocation(dir.filePath(QStringLiteral("Caches")), QStringLiteral("synth_bank"))
                .DBPath();
        copy = BankLocation::accountCopyPath(documents(), QStringLiteral("bench"),
                                             QStringLiteral("synth_bank"));
        QDir().mkpath(QFileInfo(installed).absolutePath());
        // qFatal stops the whole run, since every benchmark reads this bank.
        const QString error = BankDatabase::write(synthesizeBank({200000, 500, 1}), installed,
                                                  Configuration::bankPassphrase(),
                                                  {BankSchema::ColumnTypes::Untyped, false});
        if (!error.isEmpty())
            qFatal("cannot write the synthetic bank: %s", qPrintable(error));
        // The installed bank as an installation leaves it: the loaders' indexes added.
        plain = std::make_unique<DatabaseManager>([this] { return installed; },
                                                  Configuration::bankPassphrase());
        plain->openDataBase();
        // The empty job makes the queue run once here, so whatever it does on first use happens in
        // the fixture rather than in a timed iteration.
        plain->databaseQueue()->runWithConnection([](SqlConnection&) {});
        account = std::make_unique<DatabaseManager>([this] { return copy; },
                                                    Configuration::bankPassphrase());
        account->setCopySource([this] { return installed; });
        plainRun = std::make_unique<ExamModel>(*plain, *settings);
        accountRun = std::make_unique<ExamModel>(*account, *settings);
        // The benchmarks later take chapterIds.at(250) and the first 200 ids, so the bank needs at
        // least 251 chapters; it has 500.
        for (const CategoryDTOPtr& chapter : DAO(*plain).getAllCategory())
            chapterIds.append(chapter->categoryId);
    }
    QString documents() const { return dir.filePath(QStringLiteral("Documents")); }

    QTemporaryDir dir;
    std::unique_ptr<DBPathModel> settings;
    QString installed;
    QString copy;
    std::unique_ptr<DatabaseManager> plain;
    std::unique_ptr<DatabaseManager> account;
    std::unique_ptr<ExamModel> plainRun;
    std::unique_ptr<ExamModel> accountRun;
    QStringList chapterIds;
};

Fixture& fixture()
{
    // A function-local static, so it is built on the first call, after main has made the
    // QCoreApplication, and lives until the program exits.
    static Fixture shared;
    return shared;
}

void BM_AccountCopyMade(benchmark::State& state)
{
    Fixture& f = fixture();
    // Closes the account's connection first, so removing the copy and making it anew does not
    // happen under an open connection to that file.
    f.account->closeDataBase();
    for (auto _ : state) {
        // The copy and its ".source" file are removed outside the timing. Each timed refresh
        // therefore makes a whole copy rather than checking one that is already up to date.
        state.PauseTiming();
        QFile::remove(f.copy);
        QFile::remove(f.copy + QStringLiteral(".source"));
        state.ResumeTiming();
        if (!AccountCopy::refresh(f.installed, f.copy, Configuration::bankPassphrase()))
            state.SkipWithError("the copy was not made");
    }
    // Size of the installed file in MiB; for example, 104,857,600 bytes reads as 100.
    state.counters["MiB"] = double(QFileInfo(f.installed).size()) / (1024 * 1024);
}
BENCHMARK(BM_AccountCopyMade)->Unit(benchmark::kMillisecond)->Iterations(3);

// The signal is connected before getQuestion, and the local loop blocks until ExamModel emits
// over, so each iteration times one full load of the chapter.
void runStart(benchmark::State& state, ExamModel& run, const QString& chapter)
{
    run.setQuestionModel(PracticeMode::ChapterPractice);
    run.setCategortID(chapter);
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&run, &ExamModel::over, &loop, &QEventLoop::quit);
        run.getQuestion(1);
        loop.exec();
        benchmark::DoNotOptimize(run.questionArray().size());
    }
    if (run.questionArray().isEmpty())
        state.SkipWithError("the run loaded no question");
    state.counters["questions"] = double(run.questionArray().size());
}

void BM_RunStart_AccountCopy(benchmark::State& state)
{
    // The chapter in the middle of the 500, on the account's copy.
    runStart(state, *fixture().accountRun, fixture().chapterIds.at(250));
}
BENCHMARK(BM_RunStart_AccountCopy)->Unit(benchmark::kMillisecond);

void BM_RunStartBaseline_InstalledBank(benchmark::State& state)
{
    runStart(state, *fixture().plainRun, fixture().chapterIds.at(250));
}
BENCHMARK(BM_RunStartBaseline_InstalledBank)->Unit(benchmark::kMillisecond);

void chapterCounts(benchmark::State& state, DatabaseManager& manager)
{
    for (auto _ : state) {
        // The DTOs are made anew on each pass with only their ids set, so getNumber fills empty
        // objects every time rather than reusing counts from the pass before.
        QList<CategoryDTOPtr> chapters;
        for (const QString& id : fixture().chapterIds.mid(0, 200)) {
            auto chapter = std::make_shared<CategoryDTO>();
            chapter->categoryId = id;
            chapters.append(chapter);
        }
        DAO(manager).getNumber(chapters, PracticeMode::LearningRecord);
        benchmark::DoNotOptimize(chapters.back()->qAmount);
    }
}

void BM_ChapterCounts200_AccountCopy(benchmark::State& state)
{
    chapterCounts(state, *fixture().account);
}
BENCHMARK(BM_ChapterCounts200_AccountCopy)->Unit(benchmark::kMillisecond);

void BM_ChapterCounts200Baseline_InstalledBank(benchmark::State& state)
{
    chapterCounts(state, *fixture().plain);
}
BENCHMARK(BM_ChapterCounts200Baseline_InstalledBank)->Unit(benchmark::kMillisecond);

void search(benchmark::State& state, DatabaseManager& manager)
{
    // The keyword is meant to match no question, so no result rows have to be built; the copy and
    // the installed bank are compared on the search alone.
    for (auto _ : state)
        benchmark::DoNotOptimize(DAO(manager).getQuestionBy(0, QStringLiteral("不存在的关键词")));
}

void BM_SearchNoMatch_AccountCopy(benchmark::State& state)
{
    search(state, *fixture().account);
}
BENCHMARK(BM_SearchNoMatch_AccountCopy)->Unit(benchmark::kMillisecond);

void BM_SearchNoMatchBaseline_InstalledBank(benchmark::State& state)
{
    search(state, *fixture().plain);
}
BENCHMARK(BM_SearchNoMatchBaseline_InstalledBank)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Comes first, because the fixture makes Qt objects and runStart runs event loops.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
