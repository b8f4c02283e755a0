/*
 * Exercises the user store's sync journal. Local edits are journaled per subject into an outbox of
 * changes stamped with time, device and counter. A page from the service is filtered by
 * laterThanHeld against the stamp each field holds, and settle applies the winners, records the
 * page and moves the subject's cursor. The tests cover ordering by stamp, a clock running ahead,
 * seeding what was held before a subject's first sync, answers, papers and review cards as kinds
 * of change, note texts set aside, and reseeding after an upgrade.
 */
#include "bank/SqlConnection.h"
#include "prep/ReviewSchedule.h"
#include "prep/SyncedRecords.h"
#include "prep/UserStore.h"
#include "prep/UserStoreSchema.h"

#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kSubject = QStringLiteral("中医执业医师");

// A local note edit: kind "note", the question id as key and the text as value.
LocalChange noteOn(const QString& question, const QString& text)
{
    return {QStringLiteral("note"), question, text};
}

// A change from another device. Its id is device:counter, the same form the store gives its own
// changes, and its stamp holds a time in ms, the device and the counter.
SyncChange remote(const QString& question, const QString& text, qint64 time,
                  const QString& device = QStringLiteral("other"), qint64 counter = 1)
{
    return {device + QLatin1Char(':') + QString::number(counter),
            {time, device, counter},
            QStringLiteral("note"),
            question,
            text};
}

class SyncJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_store = UserStore::open(UserStore::filePath(m_dir.path(), QStringLiteral("li")));
        ASSERT_TRUE(m_store);
    }

    QTemporaryDir m_dir;
    // Declared after m_dir, so the store is destroyed before the temporary directory is removed.
    std::unique_ptr<UserStore> m_store;
};

TEST_F(SyncJournalTest, ChangesQueueWithRisingCountersAndOnlyAFieldsLatestTravels)
{
    ASSERT_TRUE(
        m_store->journal(kSubject, {noteOn(QStringLiteral("1"), QStringLiteral("初稿")),
                                    noteOn(QStringLiteral("2"), QStringLiteral("别的题"))}));
    ASSERT_TRUE(m_store->journal(kSubject, {noteOn(QStringLiteral("1"), QStringLiteral("改过"))}));

    // Only question 1's latest value travels. It was journaled after question 2's note, so it
    // comes second with the higher counter.
    const QList<SyncChange> queued = m_store->outbox(kSubject, 10);
    ASSERT_EQ(queued.size(), 2);
    EXPECT_EQ(queued[0].key, QStringLiteral("2"));
    EXPECT_EQ(queued[1].key, QStringLiteral("1"));
    EXPECT_EQ(queued[1].value.toString(), QStringLiteral("改过"));
    EXPECT_LT(queued[0].stamp.counter, queued[1].stamp.counter);
    const QString device = m_store->syncDevice();
    EXPECT_EQ(device.size(), 16);
    EXPECT_EQ(queued[1].id,
              device + QStringLiteral(":") + QString::number(queued[1].stamp.counter));
    // Another subject's queue is its own.
    EXPECT_TRUE(m_store->outbox(QStringLiteral("西医"), 10).isEmpty());

    // After one of the two changes is marked sent, one still waits.
    ASSERT_TRUE(m_store->markSent({queued[0].id}));
    EXPECT_EQ(m_store->syncState(kSubject).waiting, 1);
}

// A change from elsewhere against what this device holds for the field.
struct MergeCase {
    const char* name;
    qint64 remoteTime; // against a local change made at about now
    // Whether laterThanHeld should return the remote value.
    bool wins;
};

TEST_F(SyncJournalTest, TheLaterValueOfAFieldWinsWhicheverDeviceMadeIt)
{
    ASSERT_TRUE(m_store->journal(kSubject, {noteOn(QStringLiteral("1"), QStringLiteral("本机"))}));
    // The local edit's time is the pivot: a remote change a minute earlier loses and one a minute
    // later wins.
    const qint64 local = m_store->outbox(kSubject, 1).front().stamp.time;
    const MergeCase cases[] = {
        {"older", local - 60'000, false},
        {"newer", local + 60'000, true},
    };
    // laterThanHeld only filters and settles nothing, so every case is compared with the same
    // local stamp.
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SyncChange> later = m_store->laterThanHeld(
            kSubject, {remote(QStringLiteral("1"), QStringLiteral("远端"), c.remoteTime)});
        EXPECT_EQ(later.size(), c.wins ? 1 : 0);
    }
    // A field nothing here has set takes any value.
    EXPECT_EQ(
        m_store->laterThanHeld(kSubject, {remote(QStringLiteral("9"), QStringLiteral("x"), 1)})
            .size(),
        1);
    // Of one page's changes to a field, only the latest counts.
    const QList<SyncChange> page{
        remote(QStringLiteral("9"), QStringLiteral("第二"), 20, QStringLiteral("b"), 2),
        remote(QStringLiteral("9"), QStringLiteral("第一"), 10, QStringLiteral("a"), 1)};
    // Of two changes to the same field, the one stamped at time 20 is kept, even though it comes
    // first in the list.
    EXPECT_EQ(m_store->laterThanHeld(kSubject, page), QList<SyncChange>{page[0]});
}

TEST_F(SyncJournalTest, AChangeMadeAfterSeeingAFutureValueStillComesLater)
{
    // A device whose clock runs an hour ahead set the note; this device then edits it.
    const qint64 ahead = QDateTime::currentMSecsSinceEpoch() + 3'600'000;
    const SyncChange theirs = remote(QStringLiteral("1"), QStringLiteral("快钟设备"), ahead);
    ASSERT_EQ(m_store->laterThanHeld(kSubject, {theirs}).size(), 1);
    // settle takes the winners, the whole page and the new cursor 5. From then on the field holds
    // theirs' stamp.
    ASSERT_TRUE(m_store->settle(kSubject, {theirs}, {theirs}, 5, QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(
        m_store->journal(kSubject, {noteOn(QStringLiteral("1"), QStringLiteral("本机改的"))}));

    const SyncChange mine = m_store->outbox(kSubject, 1).front();
    // The local edit must still stamp later than theirs, though the local clock is an hour behind
    // it, so the journal's stamp does not follow the wall clock alone.
    EXPECT_GT(mine.stamp, theirs.stamp);
    EXPECT_EQ(m_store->syncState(kSubject).cursor, 5);
}

TEST_F(SyncJournalTest, SettlingNeverTakesAFieldBackToAnOlderStamp)
{
    ASSERT_TRUE(m_store->journal(kSubject, {noteOn(QStringLiteral("1"), QStringLiteral("本机"))}));
    const SyncStamp mine = m_store->outbox(kSubject, 1).front().stamp;
    // Decided before the local edit, settled after it.
    ASSERT_TRUE(m_store->settle(kSubject, {remote(QStringLiteral("1"), QStringLiteral("旧"), 5)},
                                {}, 3, QDateTime::currentDateTimeUtc()));
    const SyncChange between = remote(QStringLiteral("1"), QStringLiteral("之间"), mine.time - 1);
    // Settling the older remote value (time 5) must not lower the field's stamp. Otherwise this
    // change, one ms before the local edit, would pass.
    EXPECT_TRUE(m_store->laterThanHeld(kSubject, {between}).isEmpty());
}

TEST_F(SyncJournalTest, AChangeWhoseTimeTheServiceBroughtBackIsComparedAtThatTime)
{
    // This device's clock ran ten minutes ahead when it made the change.
    ASSERT_TRUE(m_store->journal(kSubject, {noteOn(QStringLiteral("1"), QStringLiteral("快钟"))}));
    SyncChange mine = m_store->outbox(kSubject, 1).front();
    ASSERT_TRUE(m_store->markSent({mine.id}));
    // The service's time for this change is ten minutes earlier than the time this device gave it.
    // Settling that copy as the page makes it the time compared against.
    mine.stamp.time -= 600'000;
    ASSERT_TRUE(m_store->settle(kSubject, m_store->laterThanHeld(kSubject, {mine}), {mine}, 1,
                                QDateTime::currentDateTimeUtc()));
    // Another device's change five minutes after the service's time for it wins.
    const SyncChange theirs =
        remote(QStringLiteral("1"), QStringLiteral("后改的"), mine.stamp.time + 300'000);
    EXPECT_EQ(m_store->laterThanHeld(kSubject, {theirs}), QList<SyncChange>{theirs});
}

TEST_F(SyncJournalTest, TheExamDateJournalsItselfAndIsSetFromElsewhere)
{
    ASSERT_TRUE(m_store->setExamDate(kSubject, QDate(2027, 8, 21)));
    // Setting and then clearing the date leaves one queued examDate change, and its value is null.
    ASSERT_TRUE(m_store->setExamDate(kSubject, QDate()));
    const QList<SyncChange> queued = m_store->outbox(kSubject, 10);
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].kind, QStringLiteral("examDate"));
    EXPECT_TRUE(queued[0].value.isNull());

    const qint64 later = queued[0].stamp.time + 1000;
    // A remote examDate change keyed by the subject, one second after the local clear. Settling it
    // sets the date.
    SyncChange date{QStringLiteral("o:1"),
                    {later, QStringLiteral("o"), 1},
                    QStringLiteral("examDate"),
                    kSubject,
                    QStringLiteral("2027-09-01")};
    ASSERT_TRUE(m_store->settle(kSubject, m_store->laterThanHeld(kSubject, {date}), {date}, 1,
                                QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(m_store->examDate(kSubject), QDate(2027, 9, 1));
}

TEST_F(SyncJournalTest, SeedingQueuesWhatWasHeldOnceAndOlderThanAnyChange)
{
    ASSERT_TRUE(m_store->setExamDate(kSubject, QDate(2027, 8, 21)));
    // The exam date is sent and a note is edited before any seeding.
    ASSERT_TRUE(m_store->markSent({m_store->outbox(kSubject, 1).front().id}));
    ASSERT_TRUE(
        m_store->journal(kSubject, {noteOn(QStringLiteral("1"), QStringLiteral("新改的"))}));
    // The subject counts as unseeded even though a change has already been sent.
    EXPECT_FALSE(m_store->syncState(kSubject).seeded);

    // Seeding offers an old note for question 1 and one for question 2. Question 1 already has a
    // stamped change, so its newer value stays queued.
    ASSERT_TRUE(
        m_store->seed(kSubject, {noteOn(QStringLiteral("1"), QStringLiteral("旧笔记")),
                                 noteOn(QStringLiteral("2"), QStringLiteral("只在题库里"))}));
    EXPECT_TRUE(m_store->syncState(kSubject).seeded);
    QStringList queued;
    // A time of 0 marks a seeded change, so any real change to the same field wins over it.
    for (const SyncChange& change : m_store->outbox(kSubject, 10))
        queued << change.key + QLatin1Char('=') + change.value.toString() + QLatin1Char('@') +
                      (change.stamp.time == 0 ? QStringLiteral("0") : QStringLiteral("now"));
    // Fields already stamped keep their change; the rest go up as old as can be.
    EXPECT_EQ(queued,
              (QStringList{QStringLiteral("1=新改的@now"), QStringLiteral("2=只在题库里@0")}));
}

} // namespace

namespace {

// A note's texts set aside by sync are kept with the page that set them
// aside, each once however often the page is read again, the latest first.
TEST_F(SyncJournalTest, NoteTextsSetAsideAreKeptOnceTheLatestFirst)
{
    const QDateTime first = QDateTime(QDate(2026, 12, 10), QTime(9, 0), Qt::UTC);
    const NoteVersion older{QStringLiteral("1"), QStringLiteral("甲"), 1000, first};
    const NoteVersion newer{QStringLiteral("1"), QStringLiteral("乙"), 0, first.addDays(1)};
    // The sixth argument is the note texts set aside with this page. older is given again at the
    // second settle.
    ASSERT_TRUE(m_store->settle(kSubject, {}, {}, 4, first, {older}));
    ASSERT_TRUE(m_store->settle(kSubject, {}, {}, 4, first.addDays(1), {newer, older}));
    ASSERT_TRUE(m_store->settle(kSubject, {}, {}, 5, first.addDays(2),
                                {{QStringLiteral("2"), QStringLiteral("别的题"), 0, first}}));
    // older, given twice, is kept once. newer, set aside a day later, is listed first. Question
    // 2's version stays out of question 1's history.
    EXPECT_EQ(m_store->noteHistory(kSubject, QStringLiteral("1")),
              (QList<NoteVersion>{newer, older}));
    EXPECT_EQ(m_store->noteHistory(QStringLiteral("另一科"), QStringLiteral("1")),
              QList<NoteVersion>());
    // The cursor is the last settle's value.
    EXPECT_EQ(m_store->syncState(kSubject).cursor, 5);
}

AnswerRecord answered(const QString& question, bool right, const QString& subject = kSubject)
{
    // Stamped with the current UTC time. A right answer is "A", a wrong one "C", and the source is
    // Practice.
    return {QDateTime::currentDateTimeUtc(),
            subject,
            question,
            right ? QStringLiteral("A") : QStringLiteral("C"),
            right ? AnswerRecord::Verdict::Right : AnswerRecord::Verdict::Wrong,
            AnswerRecord::Source::Practice};
}

PaperRecord handedIn(const QString& subject = kSubject)
{
    // A handed-in paper of two questions, one right and one wrong, with a per-question answer list
    // in which question 6 has none.
    PaperRecord paper;
    paper.subject = subject;
    paper.handedIn = QDateTime(QDate(2026, 12, 12), QTime(10, 0), Qt::UTC);
    paper.questions = 2;
    paper.right = 1;
    paper.wrong = 1;
    paper.score = 1;
    paper.fullScore = 2;
    paper.passLine = 1;
    paper.answers = {{QStringLiteral("5"), QStringLiteral("A"), false},
                     {QStringLiteral("6"), std::nullopt, true}};
    return paper;
}

// What the subject's queue holds, kind by kind.
QMap<QString, int> queuedKinds(UserStore& store)
{
    QMap<QString, int> kinds;
    for (const SyncChange& change : store.outbox(kSubject, 100))
        ++kinds[change.kind];
    return kinds;
}

TEST_F(SyncJournalTest, AnswersCardsAndPapersQueueFromTheSubjectsFirstSync)
{
    // Two answers and a paper for the subject, and an answer for another subject, all before
    // either has synced.
    ASSERT_TRUE(ReviewSchedule::record(
        *m_store, {answered(QStringLiteral("5"), false), answered(QStringLiteral("6"), true)}));
    ASSERT_TRUE(m_store->addPaper(handedIn()));
    ASSERT_TRUE(ReviewSchedule::record(
        *m_store, {answered(QStringLiteral("5"), false, QStringLiteral("另一科"))}));
    // Answers and papers of a subject that has never synced wait for its
    // first sync, which takes them all; a card is queued as it moves, as a
    // question's progress is, so it is later than anything sync queues
    // from before it.
    using Kinds = QMap<QString, int>;
    // Before the first sync only a card change is queued. The answers and the paper wait.
    EXPECT_EQ(queuedKinds(*m_store), (Kinds{{QStringLiteral("review"), 1}}));
    // The card carries a real time, not the 0 given to seeded records.
    EXPECT_GT(m_store->outbox(kSubject, 1).front().stamp.time, 0);

    // Seeding with no notes queues the two answers and the paper.
    ASSERT_TRUE(m_store->seed(kSubject, {}));
    EXPECT_EQ(queuedKinds(*m_store), (Kinds{{QStringLiteral("answer"), 2},
                                            {QStringLiteral("paper"), 1},
                                            {QStringLiteral("review"), 1}}));
    QSet<QString> keys;
    for (const SyncChange& change : m_store->outbox(kSubject, 100))
        keys << change.kind + change.key;
    // Four distinct kind-and-key pairs, so no two queued changes share a key within their kind.
    EXPECT_EQ(keys.size(), 4);

    // Then each answer as it is given, and the card it moves in place of the card's older value.
    ASSERT_TRUE(ReviewSchedule::record(*m_store, {answered(QStringLiteral("5"), true)}));
    // The new answer adds one more answer change. The card's change replaces its earlier one, so
    // there is still one review.
    EXPECT_EQ(queuedKinds(*m_store), (Kinds{{QStringLiteral("answer"), 3},
                                            {QStringLiteral("paper"), 1},
                                            {QStringLiteral("review"), 1}}));
    const SyncChange card = m_store->outbox(kSubject, 100).last();
    EXPECT_EQ(card.kind, QStringLiteral("review"));
    // The right answer after a wrong one brings rightStreak to 1.
    EXPECT_EQ(card.value.toObject().value(QStringLiteral("rightStreak")).toInt(), 1);
    // A card dropped because this bank no longer holds its question is this
    // device's own affair.
    ASSERT_TRUE(m_store->removeReviewCards(kSubject, {QStringLiteral("5")}));
    // Removing the card leaves the outbox as it was, so the removal is never sent.
    EXPECT_EQ(m_store->outbox(kSubject, 100).last(), card);
    // The other subject has not synced: only its card waits.
    const QList<SyncChange> other = m_store->outbox(QStringLiteral("另一科"), 100);
    ASSERT_EQ(other.size(), 1);
    EXPECT_EQ(other.front().kind, QStringLiteral("review"));
}

TEST_F(SyncJournalTest, AnswersAndPapersFromElsewhereAreAddedOnceAndCardsTakeTheLaterValue)
{
    // Seeded first, so the local answer and its card change queue at once.
    ASSERT_TRUE(m_store->seed(kSubject, {}));
    ASSERT_TRUE(ReviewSchedule::record(*m_store, {answered(QStringLiteral("5"), false)}));
    // The time of the local card change. The remote card at mine−1000 loses, and at mine+1000 it
    // wins.
    const qint64 mine = m_store->outbox(kSubject, 100).last().stamp.time;
    ReviewCard theirs = *m_store->reviewCard(kSubject, QStringLiteral("5"));
    theirs.rightStreak = 2;
    // Builds a change from device "o" with id o:counter.
    const auto change = [](const QString& kind, const QString& key, const QJsonValue& value,
                           qint64 time, qint64 counter) {
        return SyncChange{QStringLiteral("o:%1").arg(counter),
                          {time, QStringLiteral("o"), counter},
                          kind,
                          key,
                          value};
    };
    const QList<SyncChange> page{
        change(QStringLiteral("answer"), QStringLiteral("o/1"),
               SyncedRecords::answerValue(answered(QStringLiteral("7"), true)), 1, 1),
        change(QStringLiteral("paper"), QStringLiteral("o/1"),
               SyncedRecords::paperValue(handedIn()), 1, 2),
        change(QStringLiteral("review"), QStringLiteral("5"), SyncedRecords::reviewValue(theirs),
               mine - 1000, 3),
        // Another version's record: left on the service.
        change(QStringLiteral("answer"), QStringLiteral("o/2"), QStringLiteral("?"), 1, 4),
    };
    // The page is read twice. First read: the answer, the paper and the unreadable answer come
    // back, and the older card loses. Second read: only the unreadable answer, which is never
    // held, comes back.
    for (int read = 0; read < 2; ++read) {
        SCOPED_TRACE(read == 0 ? "first read" : "the page read again");
        const QList<SyncChange> later = m_store->laterThanHeld(kSubject, page);
        // The older card loses; the unreadable answer is not held.
        EXPECT_EQ(later.size(), read == 0 ? 3 : 1);
        ASSERT_TRUE(m_store->settle(kSubject, later, page, 9, QDateTime::currentDateTimeUtc()));
        // Each read leaves the log with this device's answer plus the one from "o", one paper, and
        // the card at rightStreak 0.
        EXPECT_EQ(m_store->answerLog(kSubject).size(), 2);
        EXPECT_EQ(m_store->papers(kSubject).size(), 1);
        EXPECT_EQ(m_store->reviewCard(kSubject, QStringLiteral("5"))->rightStreak, 0);
    }
    const std::optional<PaperRecord> added = m_store->paper(m_store->papers(kSubject).front().id);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->answers, handedIn().answers);
    // What came from elsewhere does not go back as this device's own.
    EXPECT_EQ(m_store->outbox(kSubject, 100).size(), 2);

    // A later card wins; a later removal takes the question out of the schedule.
    const SyncChange newer = change(QStringLiteral("review"), QStringLiteral("5"),
                                    SyncedRecords::reviewValue(theirs), mine + 1000, 5);
    ASSERT_TRUE(m_store->settle(kSubject, m_store->laterThanHeld(kSubject, {newer}), {newer}, 10,
                                QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(m_store->reviewCard(kSubject, QStringLiteral("5")), theirs);
    const SyncChange removed =
        change(QStringLiteral("review"), QStringLiteral("5"), QJsonValue(), mine + 2000, 6);
    ASSERT_TRUE(m_store->settle(kSubject, m_store->laterThanHeld(kSubject, {removed}), {removed},
                                11, QDateTime::currentDateTimeUtc()));
    EXPECT_FALSE(m_store->reviewCard(kSubject, QStringLiteral("5")));
}

// A store of the version before answers and papers synced, whose subject
// had synced already: its next sync queues them, and reads on from where it was.
TEST(SyncJournalUpgradeTest, RecordsKeptBeforeTheyWereSyncedGoUpAtTheNextSync)
{
    QTemporaryDir dir;
    const QString path = UserStore::filePath(dir.path(), QStringLiteral("li"));
    {
        // Builds a version-10 store from the first ten migration steps, with an answer, a paper
        // and a subject already synced to cursor 42 and seeded.
        std::unique_ptr<SqlConnection> db = SqlConnection::open(path, {});
        ASSERT_TRUE(db);
        const QList<QStringList>& steps = UserStoreSchema::migrations();
        for (qsizetype step = 0; step < 10; ++step) {
            for (const QString& statement : steps[step])
                ASSERT_TRUE(db->executeUpdate(statement)) << statement.toStdString();
        }
        for (const char* statement :
             {"pragma user_version = 10",
              "insert into answerLog (answeredAt, answeredDay, subject, questionId, answer,"
              " verdict, source) values ('2026-12-01T08:00:00.000Z', '2026-12-01', '中医执业医师',"
              " '5', 'A', 'right', 'practice')",
              "insert into paper (subject, handedIn, questions, right, wrong, unanswered, score,"
              " fullScore, passLine, timeLimit, timeUsed) values ('中医执业医师',"
              " '2026-12-02T08:00:00.000Z', 1, 1, 0, 0, 1, 1, 1, 600, 300)",
              "insert into syncSubject (subject, cursor, seeded, lastSync) values"
              " ('中医执业医师', 42, 1, '2026-12-03T08:00:00.000Z')"})
            ASSERT_TRUE(db->executeUpdate(QString::fromUtf8(statement))) << statement;
    }
    std::unique_ptr<UserStore> store = UserStore::open(path);
    ASSERT_TRUE(store);
    // Opening migrates the store and clears seeded, so the next seed queues the records kept
    // before.
    EXPECT_FALSE(store->syncState(kSubject).seeded);
    ASSERT_TRUE(store->seed(kSubject, {}));
    using Kinds = QMap<QString, int>;
    EXPECT_EQ(queuedKinds(*store),
              (Kinds{{QStringLiteral("answer"), 1}, {QStringLiteral("paper"), 1}}));
    // The cursor stays at 42, so the next sync reads on from where it was.
    EXPECT_EQ(store->syncState(kSubject).cursor, 42);
    EXPECT_TRUE(store->syncState(kSubject).seeded);
}

} // namespace
