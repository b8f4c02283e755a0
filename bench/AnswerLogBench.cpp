// The answer log's cost to a page turn in the practice screen: confirming an
// answer (its verdict into the bank) and turning to the next question, with
// the answer logged into the user's store and without, on the same synthetic
// bank of 50,000 questions in the same run. The log is written on its own
// thread; what the page turn pays is handing the row over.
#include "bank/DAO.h"
#include "bench/SyntheticBankFixture.h"
#include "engine/ExamModel.h"
#include "prep/AnswerRecorder.h"
#include "prep/ReviewSchedule.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

struct Fixture : SyntheticBankFixture {
    Fixture()
    {
        store = UserStore::open(UserStore::filePath(dir.path(), QStringLiteral("bench")));
        if (!store)
            qFatal("cannot open the user's store");
        // Two hundred questions of the first chapters, each with a wrong answer.
        const QList<CategoryDTOPtr> chapters = DAO(*manager).getAllCategory();
        for (const CategoryDTOPtr& chapter : chapters) {
            questions.append(DAO(*manager).getQWithCategoryId(chapter->categoryId,
                                                              PracticeMode::ChapterPractice));
            if (questions.size() >= 200)
                break;
        }
        questions.resize(200);
        model->setQuestionModel(PracticeMode::ChapterPractice);
        model->setQuestionArray(questions);
    }

    // Confirms the question on show and turns to the next one, as the
    // practice screen does; back to the first after the last.
    void confirmAndTurn()
    {
        if (model->currentIndex() == model->questionArray().size())
            model->setCurrentIndex(0);
        if (const QuestionPtr shown = model->currentQuestion()) {
            shown->currentAnswer = QStringLiteral("E");
            model->checkQuestion(shown);
        }
        benchmark::DoNotOptimize(model->getNextQuestion());
    }

    std::shared_ptr<UserStore> store;
    QList<QuestionPtr> questions;
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

// Back to back (range 0), each turn meets the disk writes of the one before:
// the bank's verdicts and the log share the disk. At reading pace (range 1)
// those writes have finished before the next turn, as they have by the time a
// candidate has read a question; only the turn is timed.
void settle(Fixture& f, AnswerRecorder* recorder)
{
    if (recorder)
        recorder->waitForWritten();
    DAO(*f.manager).openBank();
}

void turnPages(benchmark::State& state, Fixture& f, AnswerRecorder* recorder)
{
    const bool paced = state.range(0) == 1;
    for (auto _ : state) {
        if (paced) {
            state.PauseTiming();
            settle(f, recorder);
            state.ResumeTiming();
        }
        f.confirmAndTurn();
    }
}

void BM_PageTurnWithAnswerLog(benchmark::State& state)
{
    Fixture& f = fixture();
    std::shared_ptr<UserStore> store = f.store;
    auto recorder = std::make_unique<AnswerRecorder>([store] { return store; },
                                                     [] { return SyntheticBankFixture::folder(); });
    QObject::connect(f.model.get(), &ExamModel::answersConfirmed, recorder.get(),
                     &AnswerRecorder::record);
    turnPages(state, f, recorder.get());
    // Outside the timing: the rows reach the store before the next benchmark.
    recorder->waitForWritten();
    recorder.reset();
    QCoreApplication::processEvents();
    state.counters["logged"] = double(f.store->answerLog(SyntheticBankFixture::folder()).size());
}

void BM_PageTurnWithoutAnswerLog(benchmark::State& state)
{
    turnPages(state, fixture(), nullptr);
}

// What the writing thread does for one row: its own transaction, the log and
// the question's review card.
void BM_AnswerLogWriteOneRow(benchmark::State& state)
{
    Fixture& f = fixture();
    int i = 0;
    for (auto _ : state) {
        const QString id = f.questions.at(i++ % f.questions.size())->medicalId;
        ReviewSchedule::record(*f.store,
                               {{QDateTime::currentDateTime(), SyntheticBankFixture::folder(), id,
                                 QStringLiteral("E"), AnswerRecord::Verdict::Wrong}});
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The two page turns alternate, five times each, so that both see the same machine load.
    for (const int paced : {0, 1}) {
        for (int round = 0; round < 5; ++round) {
            benchmark::RegisterBenchmark("BM_PageTurnWithoutAnswerLog", BM_PageTurnWithoutAnswerLog)
                ->Arg(paced)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_PageTurnWithAnswerLog", BM_PageTurnWithAnswerLog)
                ->Arg(paced)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RegisterBenchmark("BM_AnswerLogWriteOneRow", BM_AnswerLogWriteOneRow)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
