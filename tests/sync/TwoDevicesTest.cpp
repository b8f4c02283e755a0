// Two devices of one account, each with its own bank copy and store, kept in
// step through a real orvane-server on 127.0.0.1.
#include "bank/AccountCopy.h"
#include "bank/DAO.h"
#include "prep/ReviewSchedule.h"
#include "prep/UserStore.h"
#include "sync/ProgressJournal.h"
#include "sync/SyncController.h"
#include "sync/SyncRun.h"
#include "tests/support/BankProgress.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/ServiceUser.h"
#include "tests/support/SyncOnce.h"
#include "tests/support/TestBank.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kSubject = QStringLiteral("中医执业医师");
const QString kAccount = QStringLiteral("wang_fang");

// One device: a bank copy whose progress changes are queued in its own store.
class Device {
public:
    explicit Device(const BankContent& bank = TestBank::small())
    {
        m_bankPath = m_dir.filePath(QStringLiteral("MedicalDB.db"));
        TestBank::write(bank, m_bankPath);
        m_store = UserStore::open(m_dir.filePath(QStringLiteral("wang_fang.store.sqlite")));
        m_manager = std::make_unique<DatabaseManager>([path = m_bankPath] { return path; },
                                                      TestBank::passphrase());
    }

    // Starts queueing changes, as a session does when it opens the bank.
    void openBank()
    {
        m_manager->setQuestionFieldObservers(
            [store = m_store] { return ProgressJournal::into(store, kSubject); });
        ASSERT_TRUE(m_manager->openDataBase());
    }

    DAO dao() { return DAO(*m_manager); }
    UserStore& store() { return *m_store; }
    std::shared_ptr<UserStore> sharedStore() { return m_store; }
    DatabaseManager& manager() { return *m_manager; }
    const QString& bankPath() const { return m_bankPath; }

    void answer(const QString& id, const QString& answer, bool right)
    {
        ASSERT_TRUE(dao().storeVerdicts({{id, answer, right}}));
    }
    void favourite(const QString& id, bool on)
    {
        auto question = std::make_shared<Question>();
        question->medicalId = id;
        question->isCollect = on;
        ASSERT_TRUE(dao().collect(question));
    }
    void note(const QString& id, const QString& text)
    {
        auto question = std::make_shared<Question>();
        question->medicalId = id;
        question->noteStr = text;
        ASSERT_TRUE(dao().note(question));
    }

    SyncOutcome sync(const QString& serviceUrl, const QString& token)
    {
        return syncOnce({serviceUrl, token, kSubject}, m_store, *m_manager);
    }

    QStringList progress() { return bankProgress(*m_manager); }
    QString column(const QString& column, const QString& id)
    {
        QString value;
        m_manager->databaseQueue()->runWithConnection([&](SqlConnection& db) {
            std::optional<ResultSet> rows = db.executeQuery(
                QStringLiteral("select quote(%1) from tQue where queId = ?").arg(column), {id});
            if (rows && rows->next())
                value = rows->stringForColumnIndex(0);
        });
        return value;
    }

    // The texts of a question's note in its history here, the latest first.
    QStringList noteHistory(const QString& id)
    {
        QStringList texts;
        for (const NoteVersion& version :
             m_store->noteHistory(kSubject, id).value_or(QList<NoteVersion>{}))
            texts << version.text;
        return texts;
    }

private:
    QTemporaryDir m_dir;
    QString m_bankPath;
    std::shared_ptr<UserStore> m_store;
    std::unique_ptr<DatabaseManager> m_manager;
};

// Changes on one device and then on the other come out later than the
// first: the clock moves on by at least a millisecond between them.
void later()
{
    QThread::msleep(3);
}

class TwoDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning());
        m_token = m_server.sessionToken(kAccount, QStringLiteral("s3cret-pass"));
        ASSERT_EQ(m_token.size(), 64);
        m_home.openBank();
        m_office.openBank();
    }

    SyncOutcome sync(Device& device) { return device.sync(m_server.url(), m_token); }

    // Both sync until neither has anything left to give the other.
    void syncBoth()
    {
        for (Device* device : {&m_home, &m_office, &m_home}) {
            const SyncOutcome outcome = sync(*device);
            ASSERT_TRUE(outcome.synced()) << outcome.message.toStdString();
        }
    }

    ServerProcess m_server;
    QString m_token;
    Device m_home;
    Device m_office;
};

// Interleaved offline changes, then a sync of each: both end alike and each
// field holds its latest value.
struct InterleavedCase {
    const char* name;
    std::function<void(Device& home, Device& office)> offline;
    // Column, question, the value both end with (as SQL quotes it).
    QList<std::tuple<QString, QString, QString>> expected;
};

TEST_F(TwoDevicesTest, InterleavedOfflineChangesEndEqualWithTheLaterOfEachField)
{
    const QString status = QStringLiteral("userStatus");
    const QString answer = QStringLiteral("userAnswer");
    const QString fav = QStringLiteral("userFav");
    const QString note = QStringLiteral("userNote");
    const InterleavedCase cases[] = {
        {"the same answer field: the later wins",
         [](Device& home, Device& office) {
             home.answer(QStringLiteral("100"), QStringLiteral("A"), true);
             later();
             office.answer(QStringLiteral("100"), QStringLiteral("C"), false);
         },
         {{status, QStringLiteral("100"), QStringLiteral("1")},
          {answer, QStringLiteral("100"), QStringLiteral("'C'")}}},
        {"different questions: both kept",
         [](Device& home, Device& office) {
             home.note(QStringLiteral("101"), QStringLiteral("家里写的"));
             office.note(QStringLiteral("102"), QStringLiteral("办公室写的"));
         },
         {{note, QStringLiteral("101"), QStringLiteral("'家里写的'")},
          {note, QStringLiteral("102"), QStringLiteral("'办公室写的'")}}},
        {"a favourite on one, an answer on the other: both kept",
         [](Device& home, Device& office) {
             home.favourite(QStringLiteral("103"), true);
             later();
             office.answer(QStringLiteral("103"), QStringLiteral("B"), false);
         },
         {{fav, QStringLiteral("103"), QStringLiteral("1")},
          {answer, QStringLiteral("103"), QStringLiteral("'B'")}}},
        {"a note on both: the later kept",
         [](Device& home, Device& office) {
             office.note(QStringLiteral("100"), QStringLiteral("先写的"));
             later();
             home.note(QStringLiteral("100"), QStringLiteral("后写的"));
         },
         {{note, QStringLiteral("100"), QStringLiteral("'后写的'")}}},
        {"a favourite taken back on the other device",
         [](Device& home, Device& office) {
             home.favourite(QStringLiteral("102"), true);
             later();
             office.favourite(QStringLiteral("102"), true);
             later();
             office.favourite(QStringLiteral("102"), false);
         },
         {{fav, QStringLiteral("102"), QStringLiteral("0")}}},
    };
    for (const InterleavedCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.offline(m_home, m_office);
        syncBoth();
        for (const auto& [column, id, value] : c.expected) {
            EXPECT_EQ(m_home.column(column, id), value) << column.toStdString();
            EXPECT_EQ(m_office.column(column, id), value) << column.toStdString();
        }
        EXPECT_EQ(m_home.progress(), m_office.progress());
        EXPECT_EQ(m_home.store().syncState(kSubject).waiting, 0);
        EXPECT_EQ(m_office.store().syncState(kSubject).waiting, 0);
    }
}

TEST_F(TwoDevicesTest, ProgressFromBeforeSyncAndTheExamDateReachTheOtherDevice)
{
    // Written before this device ever synced: the bank holds it, nothing queued it.
    Device before;
    ASSERT_TRUE(before.dao().storeVerdicts({{QStringLiteral("101"), QStringLiteral("B"), true}}));
    before.openBank();
    before.note(QStringLiteral("102"), QStringLiteral("考前要复习"));
    ASSERT_TRUE(before.store().setExamDate(kSubject, QDate(2027, 8, 21)));

    const SyncOutcome first = sync(before);
    ASSERT_TRUE(first.synced()) << first.message.toStdString();
    EXPECT_EQ(first.sent, 3);
    ASSERT_TRUE(sync(m_office).synced());

    EXPECT_EQ(m_office.progress(), before.progress());
    EXPECT_EQ(m_office.column(QStringLiteral("userAnswer"), QStringLiteral("101")),
              QStringLiteral("'B'"));
    EXPECT_EQ(m_office.store().examDate(kSubject), QDate(2027, 8, 21));

    // The other device's progress is not sent back as its own.
    const SyncOutcome again = sync(m_office);
    EXPECT_EQ(again.sent, 0);
    EXPECT_EQ(again.received, 0);
}

// A bank made again without its progress (its copy could not be read) gets
// the account's progress back from the service at the next sync, this
// device's own changes included.
TEST_F(TwoDevicesTest, ABankMadeAfreshReadsTheAccountsProgressBack)
{
    m_home.answer(QStringLiteral("100"), QStringLiteral("A"), true);
    m_home.note(QStringLiteral("101"), QStringLiteral("家里写的"));
    m_office.favourite(QStringLiteral("102"), true);
    syncBoth();
    const QStringList synced = m_home.progress();

    m_home.manager().closeDataBase();
    ASSERT_TRUE(AccountCopy::clearProgress(m_home.bankPath(), TestBank::passphrase()));
    QFile marker(AccountCopy::madeAfreshMarker(m_home.bankPath()));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    m_home.openBank();
    ASSERT_NE(m_home.progress(), synced);

    const SyncOutcome outcome = sync(m_home);
    ASSERT_TRUE(outcome.synced()) << outcome.message.toStdString();
    EXPECT_EQ(outcome.received, 3);
    EXPECT_EQ(m_home.progress(), synced);
    EXPECT_FALSE(marker.exists());
    // Read back once: the next run starts where this one ended.
    EXPECT_EQ(sync(m_home).received, 0);
}

TEST_F(TwoDevicesTest, AQuestionTheOtherBankLacksIsKeptOnTheServiceAndIgnored)
{
    TestBank::Builder smaller;
    smaller.chapter(1, QStringLiteral("中医基础理论"))
        .chapter(2, QStringLiteral("阴阳学说"), 1, 1)
        .group(10, 2, 1)
        .question(100, 10, QStringLiteral("阴阳的基本概念是"));
    Device upgraded(smaller.content);
    upgraded.openBank();

    m_home.note(QStringLiteral("103"), QStringLiteral("这题新版题库删了"));
    m_home.note(QStringLiteral("100"), QStringLiteral("两个题库都有"));
    ASSERT_TRUE(sync(m_home).synced());
    const SyncOutcome outcome = sync(upgraded);
    ASSERT_TRUE(outcome.synced()) << outcome.message.toStdString();
    EXPECT_EQ(upgraded.column(QStringLiteral("userNote"), QStringLiteral("100")),
              QStringLiteral("'两个题库都有'"));

    // A device with the whole bank still gets the note the smaller one could not hold.
    ASSERT_TRUE(sync(m_office).synced());
    EXPECT_EQ(m_office.column(QStringLiteral("userNote"), QStringLiteral("103")),
              QStringLiteral("'这题新版题库删了'"));
}

TEST_F(TwoDevicesTest, OfflineOrRefusedChangesStayQueuedUntilASyncTakesThem)
{
    m_home.answer(QStringLiteral("100"), QStringLiteral("A"), true);
    m_home.favourite(QStringLiteral("101"), true);

    const SyncOutcome refused = m_home.sync(m_server.url(), QString(64, QLatin1Char('0')));
    EXPECT_EQ(refused.kind, SyncOutcome::Kind::SignInNeeded);
    EXPECT_EQ(refused.message, QStringLiteral("登录已过期，请重新登录后同步"));

    const SyncOutcome offline =
        m_home.sync(QStringLiteral("http://127.0.0.1:%1").arg(freeLocalPort()), m_token);
    EXPECT_EQ(offline.kind, SyncOutcome::Kind::Offline);
    EXPECT_EQ(offline.message,
              QStringLiteral("无法连接同步服务，进度已保存在本机，联网后会自动同步"));
    EXPECT_EQ(m_home.store().syncState(kSubject).waiting, 2);

    const SyncOutcome synced = sync(m_home);
    ASSERT_TRUE(synced.synced()) << synced.message.toStdString();
    EXPECT_EQ(synced.sent, 2);
    EXPECT_EQ(m_home.store().syncState(kSubject).waiting, 0);
    EXPECT_TRUE(m_home.store().syncState(kSubject).lastSync.isValid());
    ASSERT_TRUE(sync(m_office).synced());
    EXPECT_EQ(m_office.progress(), m_home.progress());
}

TEST_F(TwoDevicesTest, ANoteTooLongForTheServiceStaysHereAndTheRunSaysSo)
{
    // 15,000 characters are 45,000 bytes of UTF-8: beyond a value's 16 KiB.
    const QString longNote(15000, QChar(0x8840));
    m_home.note(QStringLiteral("100"), longNote);
    m_home.favourite(QStringLiteral("101"), true);

    const SyncOutcome outcome = sync(m_home);
    EXPECT_EQ(outcome.kind, SyncOutcome::Kind::Refused);
    EXPECT_EQ(outcome.message, QStringLiteral("有1条笔记或试卷太长，无法同步，只保存在本机"));
    EXPECT_EQ(outcome.sent, 1);
    EXPECT_EQ(m_home.store().syncState(kSubject).waiting, 0);
    EXPECT_EQ(m_home.column(QStringLiteral("userNote"), QStringLiteral("100")),
              QLatin1Char('\'') + longNote + QLatin1Char('\''));

    ASSERT_TRUE(sync(m_office).synced());
    EXPECT_EQ(m_office.column(QStringLiteral("userFav"), QStringLiteral("101")),
              QStringLiteral("1"));
    EXPECT_EQ(m_office.column(QStringLiteral("userNote"), QStringLiteral("100")),
              QStringLiteral("NULL"));
    // The next run has nothing left that cannot go.
    EXPECT_TRUE(sync(m_home).synced());
}

// The answer log and handed-in papers of both devices end on both, each
// record once; a question's review card is the later one, wherever it moved.
TEST_F(TwoDevicesTest, AnswersPapersAndReviewCardsOfBothEndOnBoth)
{
    const auto answer = [](Device& device, const QString& id, bool right) {
        const AnswerRecord given{QDateTime::currentDateTimeUtc(),
                                 kSubject,
                                 id,
                                 right ? QStringLiteral("A") : QStringLiteral("D"),
                                 right ? AnswerRecord::Verdict::Right
                                       : AnswerRecord::Verdict::Wrong,
                                 AnswerRecord::Source::Practice};
        ASSERT_TRUE(ReviewSchedule::record(device.store(), {given}));
        later();
    };
    const auto handIn = [](Device& device, int score) {
        PaperRecord paper;
        paper.subject = kSubject;
        paper.handedIn = QDateTime::currentDateTimeUtc();
        paper.questions = paper.fullScore = 2;
        paper.score = paper.right = score;
        paper.wrong = 2 - score;
        paper.chapters = {
            {QStringLiteral("2"), QStringLiteral("阴阳学说"), 2, score, 2 - score, 0}};
        paper.answers = {{QStringLiteral("100"), QStringLiteral("A"), false},
                         {QStringLiteral("101"), std::nullopt, true}};
        ASSERT_TRUE(device.store().addPaper(paper));
        later();
    };
    // Made before either device synced, and after.
    answer(m_home, QStringLiteral("100"), false);
    handIn(m_home, 1);
    syncBoth();
    answer(m_office, QStringLiteral("100"), false);
    answer(m_home, QStringLiteral("101"), false);
    handIn(m_office, 2);
    answer(m_home, QStringLiteral("100"), true);
    syncBoth();

    const auto papers = [](Device& device) {
        QList<PaperRecord> kept = device.store().papers(kSubject);
        for (PaperRecord& paper : kept)
            paper = *device.store().paper(paper.id);
        for (PaperRecord& paper : kept)
            paper.id = 0;
        return kept;
    };
    EXPECT_EQ(m_home.store().answerLog(kSubject).size(), 4);
    EXPECT_EQ(m_office.store().answerLog(kSubject), m_home.store().answerLog(kSubject));
    EXPECT_EQ(papers(m_home).size(), 2);
    EXPECT_EQ(papers(m_office), papers(m_home));
    // The right answer at home came last: its card, one right in a row.
    const std::optional<ReviewCard> card =
        m_office.store().reviewCard(kSubject, QStringLiteral("100"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->rightStreak, 1);
    EXPECT_EQ(card, m_home.store().reviewCard(kSubject, QStringLiteral("100")));
    EXPECT_TRUE(m_office.store().reviewCard(kSubject, QStringLiteral("101")));
    EXPECT_EQ(m_office.store().mistakesFrom(kSubject, AnswerRecord::Source::Practice, true),
              m_home.store().mistakesFrom(kSubject, AnswerRecord::Source::Practice, true));
    EXPECT_EQ(m_home.store().syncState(kSubject).waiting, 0);
    EXPECT_EQ(m_office.store().syncState(kSubject).waiting, 0);
}

// A note written on both devices keeps the later text, and the other text
// stays readable in the note's history on both; a note edited on one device
// at a time leaves none.
TEST_F(TwoDevicesTest, ANoteWrittenOnBothKeepsTheOtherTextInItsHistoryOnBoth)
{
    m_home.note(QStringLiteral("101"), QStringLiteral("家里，同步前写的"));
    m_office.note(QStringLiteral("101"), QStringLiteral("办公室，同步前写的"));
    syncBoth();
    const QString kept = m_home.column(QStringLiteral("userNote"), QStringLiteral("101"));
    EXPECT_EQ(m_office.column(QStringLiteral("userNote"), QStringLiteral("101")), kept);
    const QString lost = kept == QStringLiteral("'家里，同步前写的'")
                             ? QStringLiteral("办公室，同步前写的")
                             : QStringLiteral("家里，同步前写的");
    EXPECT_EQ(m_home.noteHistory(QStringLiteral("101")), QStringList{lost});
    EXPECT_EQ(m_office.noteHistory(QStringLiteral("101")), QStringList{lost});

    m_office.note(QStringLiteral("100"), QStringLiteral("先写的"));
    later();
    m_home.note(QStringLiteral("100"), QStringLiteral("后写的"));
    syncBoth();
    EXPECT_EQ(m_office.column(QStringLiteral("userNote"), QStringLiteral("100")),
              QStringLiteral("'后写的'"));
    EXPECT_EQ(m_home.noteHistory(QStringLiteral("100")), QStringList{QStringLiteral("先写的")});
    EXPECT_EQ(m_office.noteHistory(QStringLiteral("100")), QStringList{QStringLiteral("先写的")});

    // Edits made on one device alone, synced each time, leave no history.
    m_home.note(QStringLiteral("102"), QStringLiteral("第一版"));
    syncBoth();
    m_home.note(QStringLiteral("102"), QStringLiteral("第二版"));
    syncBoth();
    EXPECT_EQ(m_home.noteHistory(QStringLiteral("102")), QStringList());
}

// 注销登录 waits for a last sync of what changed, after the run under way,
// and then nothing more is synced; with no service to reach, the sign-out
// still goes on and the changes wait in the store.
TEST_F(TwoDevicesTest, SigningOutSendsTheLastChangesThenStops)
{
    const auto signOutThrough = [this](const QString& serviceUrl) {
        SyncController controller([this] { return m_home.sharedStore(); }, [] { return kSubject; },
                                  m_home.manager());
        controller.setAccess({serviceUrl, [token = m_token](QObject*, auto done) { done(token); }});
        // Made while the first run is under way.
        m_home.note(QStringLiteral("101"), QStringLiteral("注销前最后写的"));
        bool done = false;
        controller.syncThenStop(&controller, [&] { done = true; });
        EXPECT_TRUE(waitUntil([&] { return done; }, 30000));
        controller.syncNow();
        EXPECT_FALSE(controller.status().running) << "nothing is synced after the sign-out";
        return m_home.store().syncState(kSubject).waiting;
    };
    EXPECT_GT(signOutThrough(QStringLiteral("http://127.0.0.1:1")), 0);
    EXPECT_EQ(signOutThrough(m_server.url()), 0);
    ASSERT_TRUE(sync(m_office).synced());
    EXPECT_EQ(m_office.column(QStringLiteral("userNote"), QStringLiteral("101")),
              QStringLiteral("'注销前最后写的'"));
}

} // namespace
