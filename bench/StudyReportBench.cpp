// The 学习报告 of a year's answer log (100,000 answers to a bank of 50,000
// questions in 500 chapters) against its baseline in the same run: the same
// grouped queries on the user's store and the bank, with their rows read,
// without building the report from them. Both read warm caches: the rounds
// alternate after a first run of each. Beside them, the 错题 book's filter by
// where a mistake was made, which finds each card's last mistake in the same log.
#include "bank/DAO.h"
#include "bench/SyntheticBankFixture.h"
#include "prep/ErrorBookFilter.h"
#include "prep/ReviewSchedule.h"
#include "prep/StudyReport.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

constexpr int kAnswers = 100000;
constexpr int kDays = 365;

struct Fixture : SyntheticBankFixture {
    Fixture()
    {
        store = UserStore::open(UserStore::filePath(dir.path(), QStringLiteral("bench")));
        if (!store)
            qFatal("cannot open the user's store");
        QStringList ids;
        for (const auto& [questionId, chapterId] : DAO(*manager).questionChapters())
            ids.append(questionId);
        // Answers every day of the year, in the day's waking hours; seven in
        // ten right, one in twenty not marked.
        QRandomGenerator random(20261213);
        const QDateTime start(today.addDays(1 - kDays), QTime(8, 0));
        QList<AnswerRecord> batch;
        for (int i = 0; i < kAnswers; ++i) {
            const int day = i * kDays / kAnswers;
            const QDateTime at = start.addDays(day).addSecs(random.bounded(14 * 3600));
            const int roll = random.bounded(100);
            const AnswerRecord::Verdict verdict = roll < 70   ? AnswerRecord::Verdict::Right
                                                  : roll < 95 ? AnswerRecord::Verdict::Wrong
                                                              : AnswerRecord::Verdict::NotMarked;
            batch.append({at, folder(), ids.at(random.bounded(int(ids.size()))),
                          QStringLiteral("A"), verdict});
            if (batch.size() == 5000) {
                if (!ReviewSchedule::record(*store, batch))
                    qFatal("cannot write the answer log");
                batch.clear();
            }
        }
        store->setExamDate(folder(), today.addDays(60));
    }

    QDate today = QDate::currentDate();
    std::shared_ptr<UserStore> store;
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

void BM_StudyReportQueriesOnly(benchmark::State& state)
{
    Fixture& f = fixture();
    DAO dao(*f.manager);
    for (auto _ : state) {
        StudyReportModel::LogTallies log = StudyReportModel::readLog(*f.store, f.folder(), f.today);
        StudyReportModel::BankOutline bank = StudyReportModel::readBank(dao);
        benchmark::DoNotOptimize(log);
        benchmark::DoNotOptimize(bank);
    }
}

void BM_StudyReport(benchmark::State& state)
{
    Fixture& f = fixture();
    DAO dao(*f.manager);
    StudyReport report;
    for (auto _ : state) {
        report = StudyReportModel::load(*f.store, dao, f.folder(), f.today);
        benchmark::DoNotOptimize(report);
    }
    state.counters["questions"] = double(f.store->answersByQuestion(f.folder(), f.today).size());
    state.counters["chapters"] = double(report.chapters.size());
    state.counters["target"] = report.target ? double(report.target->target) : -1;
}

// The questions whose last mistake was made in practice, among the review
// schedule's cards (one per question ever answered wrong).
void BM_ErrorBookBySource(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        ErrorBookSelection selection =
            ErrorBookSelection::read(*f.store, f.folder(), {AnswerRecord::Source::Practice, true});
        benchmark::DoNotOptimize(selection);
    }
    state.counters["cards"] =
        double(f.store->mistakesFrom(f.folder(), AnswerRecord::Source::Practice, true).size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int round = 0; round < 5; ++round) {
        // Wall time: what the candidate waits for.
        benchmark::RegisterBenchmark("BM_StudyReportQueriesOnly", BM_StudyReportQueriesOnly)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark("BM_StudyReport", BM_StudyReport)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("BM_ErrorBookBySource", BM_ErrorBookBySource)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
