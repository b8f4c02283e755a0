// Practice-engine timings on a synthetic bank of 50,000 questions in 500
// chapters, made as publishers make banks: columns without types, values
// stored as text, no indexes. Each timing stands beside a baseline of plain
// SQL doing the same work in the same state (same file, same page cache).
#include "bank/BankKeyCache.h"
#include "bank/DAO.h"
#include "bench/SyntheticBankFixture.h"
#include "engine/ExamModel.h"
#include "workspace/Configuration.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

namespace {

// The bank, its manager and a model, made once for all benchmarks.
struct Fixture : SyntheticBankFixture {
    Fixture()
    {
        chapterIds = [this] {
            QStringList ids;
            for (const CategoryDTOPtr& chapter : DAO(*manager).getAllCategory())
                ids.append(chapter->categoryId);
            return ids;
        }();
    }

    // Runs one unit of work reading every row of a statement.
    qint64 readAll(const QString& sql, const SqlArguments& arguments)
    {
        qint64 cells = 0;
        manager->databaseQueue()->runWithConnection([&](SqlConnection& db) {
            std::optional<ResultSet> rows = db.executeQuery(sql, arguments);
            while (rows && rows->next()) {
                for (int i = 0; i < rows->columnCount(); ++i)
                    cells += rows->stringForColumnIndex(i).size();
            }
        });
        return cells;
    }

    QStringList chapterIds;
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

void BM_RunStartToOver(benchmark::State& state)
{
    Fixture& f = fixture();
    f.model->setQuestionModel(PracticeMode::ChapterPractice);
    f.model->setCategortID(f.chapterIds.at(250));
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(f.model.get(), &ExamModel::over, &loop, &QEventLoop::quit);
        f.model->getQuestion(1);
        loop.exec();
        benchmark::DoNotOptimize(f.model->questionArray().size());
    }
    state.counters["questions"] = double(f.model->questionArray().size());
}
BENCHMARK(BM_RunStartToOver)->Unit(benchmark::kMillisecond);

// What a run start pays too: a fresh connection (keyed with the known key,
// the same page cache size), then one join for the same rows.
void BM_RunStartBaseline_ReopenAndPlainJoin(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString path = f.dbPath;
    const QByteArray key = BankKeyCache::keyFor(path, Configuration::bankPassphrase());
    const SqlArguments chapter{f.chapterIds.at(250)};
    for (auto _ : state) {
        std::unique_ptr<SqlConnection> db =
            SqlConnection::open(path, key, {Configuration::bankPageCacheKiB()});
        qint64 cells = 0;
        std::optional<ResultSet> rows = db->executeQuery(
            QStringLiteral(
                "select g.queTypeId, g.publicQueText, q.*, o.optName, o.optText, t.queTypeName "
                "from tCateList g join tQue q on q.cateListId = g.cateListId "
                "left join tQueOpt o on o.queId = q.queId "
                "left join tQueType t on t.queTypeId = g.queTypeId "
                "where g.cateId = ? order by cast(g.cateListId as integer)"),
            chapter);
        while (rows && rows->next()) {
            for (int i = 0; i < rows->columnCount(); ++i)
                cells += rows->stringForColumnIndex(i).size();
        }
        benchmark::DoNotOptimize(cells);
    }
}
BENCHMARK(BM_RunStartBaseline_ReopenAndPlainJoin)->Unit(benchmark::kMillisecond);

void BM_SearchNoMatch(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            DAO(*f.manager).getQuestionBy(0, QStringLiteral("不存在的关键词")));
}
BENCHMARK(BM_SearchNoMatch)->Unit(benchmark::kMillisecond);

void BM_SearchBaseline_InstrScan(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            f.readAll(QStringLiteral("select queId from tQue where instr(queText, ?) > 0"),
                      {QStringLiteral("不存在的关键词")}));
    }
}
BENCHMARK(BM_SearchBaseline_InstrScan)->Unit(benchmark::kMillisecond);

void BM_ChapterCounts200(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QList<CategoryDTOPtr> chapters;
        for (const QString& id : f.chapterIds.mid(0, 200)) {
            auto chapter = std::make_shared<CategoryDTO>();
            chapter->categoryId = id;
            chapters.append(chapter);
        }
        DAO(*f.manager).getNumber(chapters, PracticeMode::LearningRecord);
        benchmark::DoNotOptimize(chapters.back()->qAmount);
    }
}
BENCHMARK(BM_ChapterCounts200)->Unit(benchmark::kMillisecond);

void BM_ChapterCountsBaseline_GroupedCount(benchmark::State& state)
{
    Fixture& f = fixture();
    const qint64 last = f.chapterIds.at(199).toLongLong();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.readAll(
            QStringLiteral(
                "select b.cateId, count(a.queId), sum(cast(a.userStatus as integer) != 0) "
                "from tQue a, tCateList b where a.cateListId = b.cateListId "
                "and cast(b.cateId as integer) <= ? group by b.cateId"),
            {last}));
    }
}
BENCHMARK(BM_ChapterCountsBaseline_GroupedCount)->Unit(benchmark::kMillisecond);

void BM_ReopenBank(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.manager->closeDataBase();
        f.manager->openDataBase();
        benchmark::DoNotOptimize(f.readAll(QStringLiteral("select count(*) from tCate"), {}));
    }
}
BENCHMARK(BM_ReopenBank)->Unit(benchmark::kMillisecond);

void BM_ReopenBaseline_PassphraseOpen(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString path = f.dbPath;
    for (auto _ : state) {
        std::unique_ptr<SqlConnection> db =
            SqlConnection::open(path, Configuration::bankPassphrase());
        std::optional<ResultSet> rows =
            db->executeQuery(QStringLiteral("select count(*) from tCate"));
        benchmark::DoNotOptimize(rows && rows->next());
    }
}
BENCHMARK(BM_ReopenBaseline_PassphraseOpen)->Unit(benchmark::kMillisecond);

// A mock paper of about a hundred questions from every chapter: eighty
// single questions and six groups of three.
const QMap<QString, QString> kPaperTypes{{QStringLiteral("1"), QStringLiteral("80")},
                                         {QStringLiteral("3"), QStringLiteral("6")}};

QMap<QString, QString> everyChapter(const Fixture& f)
{
    QMap<QString, QString> chapters;
    for (const QString& id : f.chapterIds)
        chapters.insert(id, QStringLiteral("1"));
    return chapters;
}

void BM_MockPaperDraw(benchmark::State& state)
{
    Fixture& f = fixture();
    const QMap<QString, QString> chapters = everyChapter(f);
    qsizetype questions = 0;
    for (auto _ : state) {
        questions = DAO(*f.manager).getTestQ(chapters, kPaperTypes).size();
        benchmark::DoNotOptimize(questions);
    }
    state.counters["questions"] = double(questions);
}
BENCHMARK(BM_MockPaperDraw)->Unit(benchmark::kMillisecond);

// The draw as one statement a type, sorting every row of the type at random;
// the groups' questions and every question's options read as the draw does.
void BM_MockPaperDrawBaseline_OrderByRandom(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        qint64 cells = f.readAll(
            QStringLiteral("select p.*, o.optName, o.optText from (select a.*, b.queTypeId, "
                           "b.publicQueText from tQue a, tCateList b where a.cateListId = "
                           "b.cateListId and b.queTypeId = ? order by random() limit ?) p "
                           "left join tQueOpt o on o.queId = p.queId"),
            {QStringLiteral("1"), qint64(80)});
        cells += f.readAll(
            QStringLiteral("select q.*, o.optName, o.optText from (select * from tCateList b "
                           "where b.queTypeId = ? order by random() limit ?) b join tQue q on "
                           "q.cateListId = b.cateListId left join tQueOpt o on o.queId = q.queId"),
            {QStringLiteral("3"), qint64(6)});
        benchmark::DoNotOptimize(cells);
    }
}
BENCHMARK(BM_MockPaperDrawBaseline_OrderByRandom)->Unit(benchmark::kMillisecond);

void BM_RandomPractice(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(DAO(*f.manager).randomQuestion().size());
}
BENCHMARK(BM_RandomPractice)->Unit(benchmark::kMillisecond);

void BM_RandomPracticeBaseline_OrderByRandom(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.readAll(
            QStringLiteral("select a.queTypeId, a.publicQueText, d.*, o.optName, o.optText from "
                           "(select * from tQue order by random() limit 20) d join tCateList a "
                           "on a.cateListId = d.cateListId left join tQueOpt o on o.queId = "
                           "d.queId"),
            {}));
    }
}
BENCHMARK(BM_RandomPracticeBaseline_OrderByRandom)->Unit(benchmark::kMillisecond);

// Two hundred questions of the bank, every answeredEvery-th one answered.
QList<QuestionPtr> paperOf200(Fixture& f, int answeredEvery)
{
    QList<QuestionPtr> paper;
    for (const QString& chapter : std::as_const(f.chapterIds)) {
        paper.append(DAO(*f.manager).getQWithCategoryId(chapter, PracticeMode::ChapterPractice));
        if (paper.size() >= 200)
            break;
    }
    paper.resize(200);
    for (qsizetype i = 0; i < paper.size(); i += answeredEvery)
        paper[i]->currentAnswer = QStringLiteral("A");
    return paper;
}

// What a plain engineer would write: the same 200 rows updated in one transaction.
void storePlain(Fixture& f, const QList<QuestionPtr>& questions)
{
    f.manager->databaseQueue()->runInTransaction([&](SqlConnection& db, bool&) {
        for (const QuestionPtr& question : questions)
            db.executeUpdate(
                QStringLiteral("update tQue set userStatus = ?, userAnswer = ? where queId = ?"),
                {QStringLiteral("1"), question->currentAnswer.value_or(QString()),
                 question->medicalId});
    });
}

// Handing in: marking in memory, the store on the writing thread, the call back.
void BM_HandIn200(benchmark::State& state)
{
    Fixture& f = fixture();
    f.model->setQuestionModel(PracticeMode::MockExam);
    f.model->setQuestionArray(paperOf200(f, 2));
    for (auto _ : state) {
        QEventLoop loop;
        QObject context;
        f.model->handPaper(&context, [&loop](const Result<>&) { loop.quit(); });
        loop.exec();
        benchmark::DoNotOptimize(f.model->cdQNumber());
    }
}
BENCHMARK(BM_HandIn200)->Unit(benchmark::kMillisecond);

void BM_HandInBaseline_OneTransaction(benchmark::State& state)
{
    Fixture& f = fixture();
    const QList<QuestionPtr> paper = paperOf200(f, 2);
    for (auto _ : state)
        storePlain(f, paper);
}
BENCHMARK(BM_HandInBaseline_OneTransaction)->Unit(benchmark::kMillisecond);

// A page turn: the question about to be shown marked and refreshed. Every
// question has an answer, so every turn writes, as the baseline does.
void BM_PageTurn(benchmark::State& state)
{
    Fixture& f = fixture();
    f.model->setQuestionModel(PracticeMode::ChapterPractice);
    f.model->setQuestionArray(paperOf200(f, 1));
    for (auto _ : state) {
        if (f.model->currentIndex() == f.model->questionArray().size())
            f.model->setCurrentIndex(0);
        benchmark::DoNotOptimize(f.model->getNextQuestion());
    }
}
BENCHMARK(BM_PageTurn)->Unit(benchmark::kMicrosecond);

void BM_PageTurnBaseline_OneRowUpdate(benchmark::State& state)
{
    Fixture& f = fixture();
    const QList<QuestionPtr> paper = paperOf200(f, 1);
    qsizetype next = 0;
    for (auto _ : state) {
        storePlain(f, {paper.at(next)});
        next = (next + 1) % paper.size();
    }
}
BENCHMARK(BM_PageTurnBaseline_OneRowUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
