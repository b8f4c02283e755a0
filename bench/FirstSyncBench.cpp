// The first sync of a new device: a 200,000-question subject whose service
// already holds a year of another device's progress (about 100 answers a
// day with their answer log and review schedule, a few thousand favourites
// and notes). Timed: one SyncRun on the new
// device from start to finish, with seeding, every page pulled and applied.
// Target: under 10 s. Afterwards, untimed, both banks must hold the same
// progress, answer log and review schedule.
#include "bank/DAO.h"
#include "bench/SyntheticBankFixture.h"
#include "prep/ReviewSchedule.h"
#include "prep/UserStore.h"
#include "sync/ProgressJournal.h"
#include "sync/SyncRun.h"
#include "sync/SyncWire.h"
#include "tests/support/BankProgress.h"
#include "tests/support/ServerProcess.h"
#include "workspace/Configuration.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

using Clock = std::chrono::steady_clock;

namespace {

const QString kSubject = QStringLiteral("中医执业医师");
constexpr int kQuestions = 200'000;
constexpr int kDays = 365;
constexpr int kAnswersPerDay = 100;
constexpr int kFavourites = 3000;
constexpr int kNotes = 2000;

// One device of the account: its own copy of the synthetic bank and its own store.
class Device {
public:
    Device()
    {
        m_bankPath = m_dir.filePath(QStringLiteral("MedicalDB.db"));
        writeSyntheticBank({kQuestions, 500, {}}, m_bankPath);
        m_store = UserStore::open(m_dir.filePath(QStringLiteral("bench.store.sqlite")));
        m_manager = std::make_unique<DatabaseManager>([path = m_bankPath] { return path; },
                                                      Configuration::bankPassphrase());
        // As a session opens the bank: every change is queued for sync.
        m_manager->setQuestionFieldObservers(
            [store = m_store] { return ProgressJournal::into(store, kSubject); });
        if (!m_store || !m_manager->openDataBase())
            qFatal("cannot open the device's bank or store");
    }

    DAO dao() { return DAO(*m_manager); }
    UserStore& store() { return *m_store; }

    std::optional<SyncOutcome> sync(const QString& serviceUrl, const QString& token)
    {
        SyncRun run({serviceUrl, token, kSubject}, m_store, *m_manager);
        std::optional<SyncOutcome> outcome;
        QObject::connect(&run, &SyncRun::finished, &run,
                         [&](const SyncOutcome& ended) { outcome = ended; });
        run.start();
        waitUntil([&] { return outcome.has_value(); }, 600'000);
        return outcome;
    }

    QStringList questionIds()
    {
        QStringList ids;
        m_manager->databaseQueue()->runWithConnection([&](SqlConnection& db) {
            std::optional<ResultSet> rows =
                db.executeQuery(QStringLiteral("select queId from tQue order by queId"));
            while (rows && rows->next())
                ids << rows->stringForColumnIndex(0);
        });
        return ids;
    }

    QStringList progress() { return bankProgress(*m_manager); }

private:
    QTemporaryDir m_dir;
    QString m_bankPath;
    std::shared_ptr<UserStore> m_store;
    std::unique_ptr<DatabaseManager> m_manager;
};

// A year of practice on the first device, as the app stores it: a day's
// answers at a time into the bank and the answer log (which moves the review
// schedule), then favourites and notes one question at a time.
// Questions are drawn at random, so some are answered more than once.
void practiseForAYear(Device& device)
{
    const QStringList ids = device.questionIds();
    std::mt19937 random(2026);
    std::uniform_int_distribution<qsizetype> question(0, ids.size() - 1);
    const QStringList answers{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                              QStringLiteral("D"), QStringLiteral("E")};
    const QDateTime yearAgo = QDateTime::currentDateTimeUtc().addDays(-kDays);
    for (int day = 0; day < kDays; ++day) {
        QList<DAO::Verdict> verdicts;
        QList<AnswerRecord> logged;
        for (int i = 0; i < kAnswersPerDay; ++i) {
            const DAO::Verdict verdict{ids[question(random)], answers[int(random() % 5)],
                                       random() % 3 != 0};
            verdicts.append(verdict);
            logged.append(
                {yearAgo.addDays(day).addSecs(i * 30), kSubject, verdict.questionId, verdict.answer,
                 verdict.right ? AnswerRecord::Verdict::Right : AnswerRecord::Verdict::Wrong,
                 AnswerRecord::Source::Practice});
        }
        if (!device.dao().storeVerdicts(verdicts) ||
            !ReviewSchedule::record(device.store(), logged))
            qFatal("cannot store a day's answers");
    }
    for (int i = 0; i < kFavourites + kNotes; ++i) {
        auto marked = std::make_shared<Question>();
        marked->medicalId = ids[question(random)];
        bool stored = false;
        if (i < kFavourites) {
            marked->isCollect = true;
            stored = bool(device.dao().collect(marked));
        } else {
            marked->noteStr = QStringLiteral("第%1条笔记：先辨寒热虚实，再定治法方药。").arg(i);
            stored = bool(device.dao().note(marked));
        }
        if (!stored)
            qFatal("cannot store a favourite or a note");
    }
}

// The pages the service hands out for the subject at the app's page size.
int pagesOnService(const QString& serviceUrl, const QString& token)
{
    const QUrl service(serviceUrl);
    httplib::Client client(service.host().toStdString(), service.port());
    const httplib::Headers bearer{{"Authorization", "Bearer " + token.toStdString()}};
    int pages = 0;
    qint64 since = 0;
    for (;;) {
        const QUrl page = SyncWire::changesUrl(serviceUrl, kSubject, since);
        const httplib::Result reply = client.Get(
            (page.path() + QLatin1Char('?') + page.query(QUrl::FullyEncoded)).toStdString(),
            bearer);
        if (!reply || reply->status != 200)
            return -1;
        const std::optional<SyncWire::Page> read =
            SyncWire::readPage(QByteArray::fromStdString(reply->body));
        if (!read)
            return -1;
        ++pages;
        if (!read->more)
            return pages;
        since = read->cursor;
    }
}

void BM_FirstSyncOfANewDevice(benchmark::State& state)
{
    const ServerProcess server(
        {QStringLiteral("--sync-requests-per-minute"), QStringLiteral("1000000")});
    const QString token =
        server.sessionToken(QStringLiteral("bench_user"), QStringLiteral("first-sync-pw"));
    if (!server.isRunning() || token.isEmpty()) {
        state.SkipWithError("the service did not start or sign in");
        return;
    }
    Device phone;
    practiseForAYear(phone);
    const std::optional<SyncOutcome> uploaded = phone.sync(server.url(), token);
    if (!uploaded || !uploaded->synced()) {
        state.SkipWithError("the first device did not sync its year");
        return;
    }

    for (auto _ : state) {
        state.PauseTiming();
        Device tablet;
        state.ResumeTiming();
        const auto start = Clock::now();
        const std::optional<SyncOutcome> outcome = tablet.sync(server.url(), token);
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        state.SetIterationTime(elapsed.count());
        state.PauseTiming();
        if (!outcome || !outcome->synced()) {
            state.SkipWithError("the new device's sync did not finish");
            return;
        }
        state.counters["received"] = outcome->received;
        state.counters["same_progress"] = tablet.progress() == phone.progress();
        state.counters["same_answer_log"] =
            tablet.store().answerLog(kSubject) == phone.store().answerLog(kSubject);
        state.counters["same_review_schedule"] =
            tablet.store().dueCards(kSubject, QDate(9999, 1, 1)) ==
            phone.store().dueCards(kSubject, QDate(9999, 1, 1));
        state.ResumeTiming();
    }
    state.counters["sent_by_first"] = uploaded->sent;
    state.counters["pages"] = pagesOnService(server.url(), token);
}
BENCHMARK(BM_FirstSyncOfANewDevice)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
