// A device killed (SIGKILL) at random moments while it syncs, again and
// again, with more progress made between some of the kills: while it queues
// what it held before sync, sends batches, takes pages and writes them. Then
// one run to the end: the service holds every change once, and this device
// and another of the account end with the same progress, each field at its
// latest value, and the same answer log and papers, each record once.
#include "bank/BankKeyCache.h"
#include "bank/DAO.h"
#include "bank/SqlConnection.h"
#include "platform/core/HttpRequest.h"
#include "prep/ReviewSchedule.h"
#include "prep/SyncedRecords.h"
#include "prep/UserStore.h"
#include "sync/ProgressJournal.h"
#include "sync/SyncRun.h"
#include "sync/SyncWire.h"
#include "tests/support/BankProgress.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/SyncOnce.h"
#include "tests/support/TestBank.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

const QString kSubject = QStringLiteral("中医执业医师");
const QString kPassword = QStringLiteral("s3cret-pass");
// Questions 1 to kHomeQuestions are changed on the device that is killed,
// the next kOfficeQuestions on the other one: every field has one writer, so
// its latest value is known.
constexpr int kHomeQuestions = 1500;
constexpr int kOfficeQuestions = 500;

QString field(const QString& kind, const QString& key)
{
    return kind + QLatin1Char('/') + key;
}

// A device's bank copy and store in a folder of their own; open only while
// no helper process is syncing them.
class Device {
public:
    explicit Device(const QString& folder)
        : m_folder(folder), m_bankPath(QDir(folder).filePath(QStringLiteral("MedicalDB.db"))),
          m_storePath(UserStore::filePath(folder, QStringLiteral("wang_fang")))
    {
    }

    QString folder() const { return m_folder; }
    QString bankPath() const { return m_bankPath; }
    QString storePath() const { return m_storePath; }

    // Opens store and bank; journalled, each progress change is queued to sync.
    void open(bool journalled = true)
    {
        m_store = UserStore::open(m_storePath);
        ASSERT_TRUE(m_store);
        m_manager = std::make_unique<DatabaseManager>([path = m_bankPath] { return path; },
                                                      TestBank::passphrase());
        if (journalled)
            m_manager->setQuestionFieldObservers(
                [store = m_store] { return ProgressJournal::into(store, kSubject); });
        ASSERT_TRUE(m_manager->openDataBase());
    }
    void close()
    {
        m_manager.reset();
        m_store.reset();
    }

    UserStore& store() { return *m_store; }

    void answer(const QList<DAO::Verdict>& verdicts)
    {
        ASSERT_TRUE(DAO(*m_manager).storeVerdicts(verdicts));
    }
    void exec(const QString& sql)
    {
        bool done = false;
        m_manager->databaseQueue()->runWithConnection(
            [&](SqlConnection& db) { done = db.executeUpdate(sql); });
        ASSERT_TRUE(done) << sql.toStdString();
    }
    void note(int id, const QString& text)
    {
        auto question = std::make_shared<Question>();
        question->medicalId = QString::number(id);
        question->noteStr = text;
        ASSERT_TRUE(DAO(*m_manager).note(question));
    }
    void favourite(int id, bool on)
    {
        auto question = std::make_shared<Question>();
        question->medicalId = QString::number(id);
        question->isCollect = on;
        ASSERT_TRUE(DAO(*m_manager).collect(question));
    }

    SyncOutcome sync(const QString& serviceUrl, const QString& token)
    {
        return syncOnce({serviceUrl, token, kSubject}, m_store, *m_manager, 60000);
    }

    // Every question's progress columns (as SQL quotes them): status,
    // answer, favourite, note; by question id.
    QMap<int, QStringList> progress()
    {
        QMap<int, QStringList> rows;
        for (const QStringList& row : bankProgressRows(*m_manager))
            rows.insert(row.first().toInt(), row.mid(1));
        return rows;
    }

private:
    QString m_folder;
    QString m_bankPath;
    QString m_storePath;
    std::shared_ptr<UserStore> m_store;
    std::unique_ptr<DatabaseManager> m_manager;
};

BankContent bankOf(int questions)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("中医基础理论")).chapter(2, QStringLiteral("阴阳学说"), 1, 1);
    for (int id = 1; id <= questions; ++id) {
        bank.group(id, 2, 1);
        bank.question(id, id, QStringLiteral("第%1题").arg(id));
    }
    return bank.content;
}

QString integrity(const QString& path, const QByteArray& passphrase = {})
{
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, passphrase);
    std::optional<ResultSet> rows =
        db ? db->executeQuery(QStringLiteral("pragma integrity_check")) : std::nullopt;
    return rows && rows->next() ? rows->stringForColumnIndex(0) : QStringLiteral("<unreadable>");
}

// How one helper run ended.
struct HelperRun {
    bool synced = false; // ended well before any kill
    qint64 ms = 0;       // from "ready" to its end or the kill
    QString output;
};

// Syncs device in a helper process, killed killAfterMs after it started its
// run unless it ended first; never killed when killAfterMs is negative.
HelperRun runHelper(const Device& device, const QString& serviceUrl, const QString& token,
                    int killAfterMs)
{
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVANE_SYNC_TOKEN"), token);
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(ORVANE_SYNC_KILL_HELPER),
                 {device.bankPath(), device.storePath(), serviceUrl, kSubject});
    EXPECT_TRUE(helper.waitForStarted(5000));
    EXPECT_TRUE(helper.waitForReadyRead(10000));
    QElapsedTimer clock;
    clock.start();
    if (!helper.waitForFinished(killAfterMs < 0 ? 120000 : killAfterMs)) {
        ::kill(pid_t(helper.processId()), SIGKILL);
        helper.waitForFinished(5000);
    }
    HelperRun run;
    run.ms = clock.elapsed();
    run.output = QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
    run.synced = helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0 &&
                 run.output.contains(QStringLiteral("synced"));
    // A run that ended by itself ended well: nothing here is offline or refused.
    EXPECT_TRUE(run.synced || helper.exitStatus() == QProcess::CrashExit)
        << run.output.toStdString();
    return run;
}

// Every change the service holds for the account's subject, in its order.
QList<SyncChange> serviceLog(const QString& serviceUrl, const QString& token)
{
    QList<SyncChange> log;
    qint64 since = 0;
    for (bool more = true; more;) {
        HttpRequest request(SyncWire::changesUrl(serviceUrl, kSubject, since));
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        bool answered = false;
        QObject::connect(&request, &HttpRequest::finished, &request, [&] { answered = true; });
        QObject::connect(&request, &HttpRequest::failed, &request, [&] { answered = true; });
        request.startAsynchronous();
        EXPECT_TRUE(waitUntil([&] { return answered; }, 30000));
        EXPECT_EQ(request.responseStatusCode(), 200);
        const std::optional<SyncWire::Page> page = SyncWire::readPage(request.responseData());
        if (!page) {
            ADD_FAILURE() << "the service's page cannot be read after " << since;
            break;
        }
        log += page->changes;
        since = page->cursor;
        more = page->more;
    }
    return log;
}

// What a change says of its field, as the test writes it: a verdict's
// answer, a favourite's flag, a note's text, an exam date's day.
QString written(const SyncChange& change)
{
    return change.kind == u"verdict"
               ? change.value.toObject().value(QStringLiteral("answer")).toString()
               : change.value.toString();
}

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Each field's latest value as the test wrote it (see written()), by field().
using Latest = QHash<QString, QString>;

// The records the devices added to their stores: all of them should end on both.
struct Records {
    int answers = 0;
    int papers = 0;
};

// Logs the answers in the device's store, as the app logs every answer it
// gives the bank (and so moves the review schedule).
void logAnswers(Device& device, const QList<DAO::Verdict>& verdicts, Records& records)
{
    QList<AnswerRecord> logged;
    for (const DAO::Verdict& verdict : verdicts)
        logged.append({QDateTime::currentDateTimeUtc(), kSubject, verdict.questionId,
                       verdict.answer,
                       verdict.right ? AnswerRecord::Verdict::Right : AnswerRecord::Verdict::Wrong,
                       AnswerRecord::Source::Practice});
    ASSERT_TRUE(ReviewSchedule::record(device.store(), logged));
    records.answers += int(logged.size());
}

// Writes progress on a device and notes each field's new value.
class Writer {
public:
    Writer(Device& device, Latest& latest, Records& records)
        : m_device(device), m_latest(latest), m_records(records)
    {
    }

    // An answer to every step-th question from first to last, which ones
    // and which answers changing with the round.
    void answerEvery(int step, int first, int last, int round)
    {
        QList<DAO::Verdict> verdicts;
        for (int id = first + round % step; id <= last; id += step) {
            const QString answer(QChar(u'A' + (id + round) % 5));
            verdicts.append({QString::number(id), answer, (id + round) % 3 == 0});
            m_latest.insert(field(QStringLiteral("verdict"), QString::number(id)), answer);
        }
        m_device.answer(verdicts);
        // The log of a few of them: enough for a batch to mix answers with
        // fields, few enough that a round stays a round's worth of work.
        logAnswers(m_device, verdicts.mid(0, 20), m_records);
    }
    // A note whose text names words and the question: written once.
    void note(int id, const QString& words)
    {
        const QString text = QStringLiteral("%1（第%2题）").arg(words).arg(id);
        m_device.note(id, text);
        m_latest.insert(field(QStringLiteral("note"), QString::number(id)), text);
    }
    void favourite(int id, bool on)
    {
        m_device.favourite(id, on);
        m_latest.insert(field(QStringLiteral("favourite"), QString::number(id)),
                        on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // A 全真模考 handed in, with an answer for each of its questions.
    void handIn(int round)
    {
        PaperRecord paper;
        paper.subject = kSubject;
        paper.handedIn = QDateTime::currentDateTimeUtc();
        for (int id = 1; id <= 50; ++id)
            paper.answers.append({QString::number(id), QStringLiteral("第%1轮").arg(round), false});
        paper.questions = paper.fullScore = int(paper.answers.size());
        paper.score = paper.right = round % 50;
        ASSERT_TRUE(m_device.store().addPaper(paper));
        ++m_records.papers;
    }
    void examDate(const QDate& day)
    {
        ASSERT_TRUE(m_device.store().setExamDate(kSubject, day));
        m_latest.insert(field(QStringLiteral("examDate"), kSubject), day.toString(Qt::ISODate));
    }

    // A round of progress on the killed device: answers to a third of its
    // questions (a batch's worth), two notes, a favourite and the exam date.
    void homeRound(int round)
    {
        answerEvery(3, 1, kHomeQuestions, round);
        for (int i = 0; i < 2; ++i)
            note(1 + (round * 53 + i * 59) % kHomeQuestions,
                 QStringLiteral("第%1轮的笔记").arg(round));
        favourite(1 + round * 31 % kHomeQuestions, round % 2 == 0);
        examDate(QDate(2027, 6, 1).addDays(round));
        handIn(round);
    }

private:
    Device& m_device;
    Latest& m_latest;
    Records& m_records;
};

class SyncKillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning());
        m_token = m_server.sessionToken(QStringLiteral("wang_fang"), kPassword);
        ASSERT_EQ(m_token.size(), 64);
        for (Device* device : {&m_home, &m_office})
            TestBank::write(bankOf(kHomeQuestions + kOfficeQuestions), device->bankPath());
    }

    // Progress on the killed device before it ever synced, as an earlier
    // version left it in the bank: an answer to each of its questions, notes
    // and favourites on some (three batches' worth to queue).
    void progressBeforeSync()
    {
        m_home.open(false);
        QList<DAO::Verdict> verdicts;
        for (int id = 1; id <= kHomeQuestions; ++id) {
            verdicts.append({QString::number(id), QStringLiteral("A"), id % 2 == 0});
            m_latest.insert(field(QStringLiteral("verdict"), QString::number(id)),
                            QStringLiteral("A"));
        }
        m_home.answer(verdicts);
        logAnswers(m_home, verdicts, m_records);
        m_home.exec(
            QStringLiteral("update tQue set userNote = '同步前的笔记（第' || queId || '题）'"
                           " where queId <= 300"));
        m_home.exec(QStringLiteral("update tQue set userFav = 1 where queId <= 200"));
        for (int id = 1; id <= 300; ++id)
            m_latest.insert(field(QStringLiteral("note"), QString::number(id)),
                            QStringLiteral("同步前的笔记（第%1题）").arg(id));
        for (int id = 1; id <= 200; ++id)
            m_latest.insert(field(QStringLiteral("favourite"), QString::number(id)),
                            QStringLiteral("1"));
        m_home.close();
    }

    // A round on the killed device (open), and on the other device answers
    // to half its questions and notes, synced at once: the next run here
    // sends a batch or two and writes a page of the other's changes.
    void progressRound()
    {
        const int round = m_rounds++;
        Writer(m_home, m_latest, m_records).homeRound(round);
        m_office.open();
        Writer office(m_office, m_latest, m_records);
        office.answerEvery(2, kHomeQuestions + 1, kHomeQuestions + kOfficeQuestions, round);
        for (int i = 0; i < 2; ++i)
            office.note(kHomeQuestions + 1 + (round * 17 + i * 43) % kOfficeQuestions,
                        QStringLiteral("办公室第%1轮的笔记").arg(round));
        if (round % 3 == 0)
            office.handIn(round);
        const SyncOutcome outcome = m_office.sync(m_server.url(), m_token);
        ASSERT_TRUE(outcome.synced()) << outcome.message.toStdString();
        m_office.close();
    }

    // The bank's columns each question should end with: its latest answer,
    // favourite and note as written here; the status is the devices' to agree on.
    void expectLatest(const QMap<int, QStringList>& progress, const char* device)
    {
        QStringList wrong;
        for (int id = 1; id <= kHomeQuestions + kOfficeQuestions; ++id) {
            QStringList expected;
            for (const QString& kind :
                 {QStringLiteral("verdict"), QStringLiteral("favourite"), QStringLiteral("note")}) {
                const QString key = field(kind, QString::number(id));
                expected << (!m_latest.contains(key) ? QStringLiteral("NULL")
                             : kind == u"favourite"  ? m_latest.value(key)
                                                     : quoted(m_latest.value(key)));
            }
            const QStringList held = progress.value(id).mid(1);
            if (held != expected)
                wrong << QStringLiteral("%1 holds %2, not %3")
                             .arg(id)
                             .arg(held.join(QLatin1Char('|')), expected.join(QLatin1Char('|')));
        }
        EXPECT_TRUE(wrong.isEmpty()) << device << ": " << wrong.size() << " questions, "
                                     << wrong.mid(0, 5).join(QStringLiteral("; ")).toStdString();
    }

    ServerProcess m_server{
        QStringList{QStringLiteral("--sync-requests-per-minute"), QStringLiteral("1000000")}};
    QString m_token;
    QTemporaryDir m_homeDir;
    QTemporaryDir m_officeDir;
    Device m_home{m_homeDir.path()};
    Device m_office{m_officeDir.path()};
    Latest m_latest;
    Records m_records;
    int m_rounds = 0;
};

// Where a kill landed, told by what the killed run left behind.
enum class Landed { BeforeSeeding, Sending, Receiving, AfterTheEnd };

TEST_F(SyncKillTest, KilledMidSyncAgainAndAgainLosesNothingAndSendsNothingTwice)
{
    QElapsedTimer total;
    total.start();
    progressBeforeSync();
    m_home.open();
    progressRound();
    m_home.close();

    // Whole runs, timed on a copy of the device under an account of its
    // own: first with everything owed now, then with a round's worth.
    QTemporaryDir twinDir;
    Device twin(twinDir.path());
    for (const QString& name : QDir(m_home.folder()).entryList(QDir::Files))
        ASSERT_TRUE(
            QFile::copy(QDir(m_home.folder()).filePath(name), QDir(twin.folder()).filePath(name)));
    const QString twinToken = m_server.sessionToken(QStringLiteral("li_ming"), kPassword);
    const HelperRun whole = runHelper(twin, m_server.url(), twinToken, -1);
    ASSERT_TRUE(whole.synced) << whole.output.toStdString();
    twin.open();
    Latest twinLatest;
    Records twinRecords;
    Writer(twin, twinLatest, twinRecords).homeRound(1);
    twin.close();
    const HelperRun round = runHelper(twin, m_server.url(), twinToken, -1);
    ASSERT_TRUE(round.synced) << round.output.toStdString();
    // The kills fall within as long as a whole run of a round takes. A run
    // killed before it kept anything had more to do than that (the progress
    // held before sync to queue, a page of the other device's changes to
    // write): the next one may run a round's time longer, up to a whole
    // first run's.
    const auto windowFor = [](const HelperRun& run) { return int(run.ms) + 10; };
    const int wholeWindow = windowFor(whole);
    const int roundWindow = windowFor(round);
    int window = roundWindow;

    int landed[4] = {};
    int storeMidWrite = 0;
    int bankMidWrite = 0;
    qint64 killedAfterMs = 0;
    SyncState before;
    for (int trial = 0; trial < ORVANE_KILL_TRIALS; ++trial) {
        const int killAfterMs = QRandomGenerator::global()->bounded(window);
        const HelperRun run = runHelper(m_home, m_server.url(), m_token, killAfterMs);
        ASSERT_FALSE(HasFailure()) << "trial " << trial;
        killedAfterMs += run.ms;
        // A journal left behind: killed inside a write, rolled back on opening.
        storeMidWrite += QFile::exists(m_home.storePath() + QStringLiteral("-journal")) ? 1 : 0;
        bankMidWrite += QFile::exists(m_home.bankPath() + QStringLiteral("-journal")) ? 1 : 0;

        ASSERT_EQ(integrity(m_home.storePath()), u"ok")
            << "trial " << trial << ", killed after " << killAfterMs << " ms";
        // The bank's key, derived once in this process.
        ASSERT_EQ(integrity(m_home.bankPath(),
                            BankKeyCache::keyFor(m_home.bankPath(), TestBank::passphrase())),
                  u"ok")
            << "trial " << trial << ", killed after " << killAfterMs << " ms";
        m_home.open();
        ASSERT_FALSE(HasFailure()) << "trial " << trial;
        const SyncState after = m_home.store().syncState(kSubject);
        // What a run kept stays kept.
        ASSERT_TRUE(after.seeded || !before.seeded) << "trial " << trial;
        ASSERT_GE(after.cursor, before.cursor) << "trial " << trial;
        const Landed where = run.synced      ? Landed::AfterTheEnd
                             : !after.seeded ? Landed::BeforeSeeding
                             : after.waiting ? Landed::Sending
                                             : Landed::Receiving;
        ++landed[int(where)];
        const bool keptSomething = after.seeded != before.seeded ||
                                   after.waiting < before.waiting || after.cursor > before.cursor;
        if (run.synced) {
            // Caught up: a new round of progress.
            window = roundWindow;
            progressRound();
        } else {
            if (!keptSomething)
                window = std::min(window + roundWindow, wholeWindow);
            // Now and then a few notes while a run is still owed, some of
            // them on fields in a batch already sent.
            if (trial % 5 == 4) {
                Writer home(m_home, m_latest, m_records);
                for (int i = 0; i < 2; ++i)
                    home.note(1 + (trial * 7 + i * 389) % kHomeQuestions,
                              QStringLiteral("第%1次中断后的笔记").arg(trial));
            }
        }
        ASSERT_FALSE(HasFailure()) << "trial " << trial;
        before = m_home.store().syncState(kSubject);
        m_home.close();
    }

    const HelperRun last = runHelper(m_home, m_server.url(), m_token, -1);
    ASSERT_TRUE(last.synced) << last.output.toStdString();
    m_office.open();
    const SyncOutcome officeLast = m_office.sync(m_server.url(), m_token);
    ASSERT_TRUE(officeLast.synced()) << officeLast.message.toStdString();

    // The service: each change once, by id; each field's latest value the
    // one written last; no note text (each written once) and no progress
    // from before sync there twice under different ids.
    m_home.open();
    const QString homeDevice = m_home.store().syncDevice();
    const QList<SyncChange> log = serviceLog(m_server.url(), m_token);
    QSet<QString> ids;
    QSet<QString> notes;
    QSet<QString> seeded;
    QSet<QString> records;
    QHash<QString, SyncChange> latest;
    for (const SyncChange& change : log) {
        ASSERT_FALSE(ids.contains(change.id)) << change.id.toStdString();
        ids.insert(change.id);
        const QString key = field(change.kind, change.key);
        // An answer or paper goes up once, under its own key: never twice
        // under two (a row queued again after a kill).
        if (SyncedRecords::isUnion(change.kind)) {
            ASSERT_FALSE(records.contains(key)) << key.toStdString();
            records.insert(key);
            continue;
        }
        // The review schedule follows the answers: no value the test knows ahead.
        if (change.kind == SyncedRecords::kReviewKind)
            continue;
        if (change.kind == u"note") {
            ASSERT_FALSE(notes.contains(written(change))) << written(change).toStdString();
            notes.insert(written(change));
        }
        if (change.stamp.device == homeDevice && change.stamp.time == 0) {
            ASSERT_FALSE(seeded.contains(key)) << key.toStdString();
            seeded.insert(key);
        }
        if (!latest.contains(key) || latest.value(key).stamp < change.stamp)
            latest.insert(key, change);
    }
    EXPECT_FALSE(seeded.isEmpty());
    EXPECT_EQ(latest.size(), m_latest.size());
    QStringList wrong;
    for (auto value = m_latest.cbegin(); value != m_latest.cend(); ++value) {
        const auto found = latest.constFind(value.key());
        if (found == latest.cend() || written(*found) != value.value())
            wrong << QStringLiteral("%1 is %2, not %3")
                         .arg(value.key(),
                              found == latest.cend() ? QStringLiteral("missing") : written(*found),
                              value.value());
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " fields, "
                                 << wrong.mid(0, 5).join(QStringLiteral("; ")).toStdString();

    // Both devices: each field at its latest value, the statuses alike, nothing queued.
    const QMap<int, QStringList> home = m_home.progress();
    const QMap<int, QStringList> office = m_office.progress();
    expectLatest(home, "home");
    expectLatest(office, "office");
    EXPECT_TRUE(home == office);
    EXPECT_EQ(records.size(), m_records.answers + m_records.papers);
    const QList<AnswerRecord> answerLog = m_home.store().answerLog(kSubject);
    EXPECT_EQ(answerLog.size(), m_records.answers);
    EXPECT_TRUE(m_office.store().answerLog(kSubject) == answerLog);
    EXPECT_EQ(m_home.store().papers(kSubject).size(), m_records.papers);
    EXPECT_EQ(m_office.store().papers(kSubject).size(), m_records.papers);
    EXPECT_TRUE(m_office.store().dueCards(kSubject, QDate(9999, 1, 1)) ==
                m_home.store().dueCards(kSubject, QDate(9999, 1, 1)));
    for (Device* device : {&m_home, &m_office}) {
        EXPECT_EQ(device->store().syncState(kSubject).waiting, 0);
        EXPECT_EQ(device->store().examDate(kSubject),
                  QDate::fromString(m_latest.value(field(QStringLiteral("examDate"), kSubject)),
                                    Qt::ISODate));
    }

    std::printf("%d kills (whole runs took %lld ms first, %lld ms for a round; the kills came "
                "%lld ms into a run on average): %d before the progress held was queued, %d while "
                "sending, %d while receiving, %d after the run had ended; %d inside a write to "
                "the store, %d to the bank; %d rounds of progress; %lld changes on the service, "
                "%d answers and %d papers among them; "
                "%.1f s in all\n",
                ORVANE_KILL_TRIALS, whole.ms, round.ms, killedAfterMs / ORVANE_KILL_TRIALS,
                landed[int(Landed::BeforeSeeding)], landed[int(Landed::Sending)],
                landed[int(Landed::Receiving)], landed[int(Landed::AfterTheEnd)], storeMidWrite,
                bankMidWrite, m_rounds, qint64(log.size()), m_records.answers, m_records.papers,
                double(total.elapsed()) / 1000.0);
    // The kills fell all over the run, not only on its start or after its end.
    EXPECT_GT(landed[int(Landed::Sending)], 0);
    EXPECT_GT(landed[int(Landed::Receiving)], 0);
}

} // namespace
