/*
 * Exercises ReviewSchedule's rules and how they persist through UserStore and AnswerLog. The rules
 * test feeds answers straight into ReviewSchedule::next and holds the card in memory. The fixture
 * tests each open a fresh store in a temporary directory, write with ReviewSchedule::record or
 * through an AnswerLog writer, then read back with dueNow, due, reviewCard and answerLog. The
 * writer tests share the store through a shared_ptr, make inserts fail with SQLite triggers added
 * on a second connection, and call waitForWritten before checking what landed.
 */
#include "prep/ReviewSchedule.h"
#include "bank/SqlConnection.h"
#include "prep/AnswerLog.h"

#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Verdict = AnswerRecord::Verdict;
// Every row built by answer() goes under this subject; one test asks about bank2 to show that
// another subject's schedule stays empty.
const QString kSubject = QStringLiteral("bank1");
// A fixed start keeps due dates reproducible from run to run.
const QDateTime kMonday(QDate(2026, 12, 14), QTime(9, 0));

// Right records B and the other verdicts record A; the schedule reads the verdict, and the letter
// only matters where the log is compared row by row.
AnswerRecord answer(const QString& id, Verdict verdict, const QDateTime& at)
{
    return {at, kSubject, id, verdict == Verdict::Right ? QStringLiteral("B") : QStringLiteral("A"),
            verdict};
}

class ReviewScheduleTest : public ::testing::Test {
protected:
    // dir is declared before store, so its path exists when UserStore::open runs, and the store is
    // destroyed before the directory is removed.
    QTemporaryDir dir;
    // open can return null, which is why each test asserts store before using it.
    std::unique_ptr<UserStore> store =
        UserStore::open(UserStore::filePath(dir.path(), QStringLiteral("candidate")));
};

// Each row answers one question in turn, a day apart (or on the day it fell
// due, whichever is later), and says where the question stands afterwards.
TEST(ReviewScheduleRules, AnswersMoveAQuestionInAndOutOfTheSchedule)
{
    struct Case {
        const char* name;
        std::vector<Verdict> answers;
        bool inSchedule;
        int rightStreak;
        bool mastered;
    };
    constexpr Verdict R = Verdict::Right;
    constexpr Verdict W = Verdict::Wrong;
    constexpr Verdict U = Verdict::NotMarked;
    const Case cases[] = {
        {"a right answer alone never enters", {R, R}, false, 0, false},
        {"an unmarked answer never enters", {U}, false, 0, false},
        {"a wrong answer enters", {W}, true, 0, false},
        {"two right answers are not yet enough", {W, R, R}, true, 2, false},
        {"three right answers in a row master it", {W, R, R, R}, true, 3, true},
        {"a wrong answer breaks the run", {W, R, R, W, R, R}, true, 2, false},
        {"an unmarked answer leaves the run as it was", {W, R, U, R}, true, 2, false},
        {"a wrong answer brings a mastered question back", {W, R, R, R, W}, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ReviewCard> card;
        QDateTime now = kMonday;
        for (const Verdict verdict : c.answers) {
            // card is empty before the first answer, and next keeps it empty while the question
            // stays out of the schedule, as with a lone right or unmarked answer.
            card = ReviewSchedule::next(card, answer(QStringLiteral("7"), verdict, now));
            // Each answer comes a day later, or at the card's due time if that is later. For
            // example, a wrong answer on Monday at 9:00 whose due falls minutes later puts the
            // next answer on Tuesday at 9:00.
            now = std::max(now.addDays(1), card ? card->memory.due : now);
        }
        ASSERT_EQ(card.has_value(), c.inSchedule);
        // A case that never entered the schedule has no streak or mastery to check.
        if (!card)
            continue;
        EXPECT_EQ(card->rightStreak, c.rightStreak);
        EXPECT_EQ(card->mastered, c.mastered);
        EXPECT_EQ(card->questionId, u"7");
    }
}

TEST_F(ReviewScheduleTest, AWrongAnswerComesBackAfterAShortStepAndLeavesAfterThreeRightReviews)
{
    ASSERT_TRUE(store);
    ASSERT_TRUE(
        ReviewSchedule::record(*store, {answer(QStringLiteral("5"), Verdict::Wrong, kMonday),
                                        answer(QStringLiteral("6"), Verdict::Right, kMonday)}));
    EXPECT_EQ(store->answerLog(kSubject).size(), 2);
    // The same day, once its short-term step has passed.
    EXPECT_TRUE(ReviewSchedule::dueNow(*store, kSubject, kMonday.addSecs(9 * 60)).isEmpty());
    EXPECT_EQ(ReviewSchedule::dueNow(*store, kSubject, kMonday.addSecs(Fsrs::kStepMinutes * 60)),
              QStringList{QStringLiteral("5")});
    // due takes a whole date, so a card due later on Monday already counts for Monday.
    EXPECT_EQ(ReviewSchedule::due(*store, kSubject, kMonday.date()),
              QStringList{QStringLiteral("5")});
    QDate day = kMonday.date().addDays(1);
    EXPECT_EQ(ReviewSchedule::due(*store, kSubject, day), QStringList{QStringLiteral("5")});
    EXPECT_TRUE(ReviewSchedule::due(*store, QStringLiteral("bank2"), day).isEmpty())
        << "each subject keeps its own schedule";

    // Each pass answers on the day the card falls due, and day then follows the card's new due
    // date, so every review lands when it is asked for.
    for (int review = 1; review <= ReviewSchedule::kRightToMaster; ++review) {
        SCOPED_TRACE(review);
        ASSERT_EQ(ReviewSchedule::due(*store, kSubject, day), QStringList{QStringLiteral("5")});
        ASSERT_TRUE(ReviewSchedule::record(
            *store, {answer(QStringLiteral("5"), Verdict::Right, QDateTime(day, QTime(20, 0)))}));
        const std::optional<ReviewCard> card = store->reviewCard(kSubject, QStringLiteral("5"));
        ASSERT_TRUE(card);
        EXPECT_GT(card->memory.due.date(), day) << "answered: not due again today";
        day = card->memory.due.date();
    }
    // After kRightToMaster right reviews the card is mastered, so even five years on due returns
    // nothing.
    EXPECT_TRUE(ReviewSchedule::due(*store, kSubject, day.addYears(5)).isEmpty()) << "已掌握";

    // This copy is taken before the lapse, so the card after the lapse can be compared with it.
    const std::optional<ReviewCard> mastered = store->reviewCard(kSubject, QStringLiteral("5"));
    ASSERT_TRUE(ReviewSchedule::record(
        *store, {answer(QStringLiteral("5"), Verdict::Wrong, QDateTime(day, QTime(8, 0)))}));
    const std::optional<ReviewCard> back = store->reviewCard(kSubject, QStringLiteral("5"));
    ASSERT_TRUE(back && mastered);
    EXPECT_FALSE(back->mastered);
    // A wrong answer on a mastered card clears mastery and shortens the interval.
    EXPECT_LT(back->memory.scheduledDays, mastered->memory.scheduledDays);
    EXPECT_EQ(ReviewSchedule::due(*store, kSubject, back->memory.due.date()),
              QStringList{QStringLiteral("5")});
    // The card keeps its memory: reps goes on counting, and lapses is 1 because only this wrong
    // answer counts as a lapse, not the first one that put the card in the schedule.
    EXPECT_EQ(back->memory.reps, mastered->memory.reps + 1) << "back with the memory it had";
    EXPECT_EQ(back->memory.lapses, 1);
    // Two first answers, kRightToMaster right reviews and the one lapse, each logged once.
    EXPECT_EQ(store->answerLog(kSubject).size(), 2 + ReviewSchedule::kRightToMaster + 1);
}

TEST_F(ReviewScheduleTest, TheLogKeepsEachAnswerAsGiven)
{
    ASSERT_TRUE(store);
    // These rows hold a NotMarked answer with text, an empty answer string and no answer at all
    // (nullopt), which must each come back exactly as they were given.
    const QList<AnswerRecord> rows = {
        answer(QStringLiteral("1"), Verdict::Wrong, kMonday),
        {kMonday.addSecs(30), kSubject, QStringLiteral("9"), QStringLiteral("论述"),
         Verdict::NotMarked},
        {kMonday.addSecs(60), kSubject, QStringLiteral("2"), QStringLiteral(""), Verdict::Wrong},
        {kMonday.addSecs(90), kSubject, QStringLiteral("3"), std::nullopt, Verdict::Right},
    };
    ASSERT_TRUE(ReviewSchedule::record(*store, rows));
    // Comparing whole lists checks both the order of the rows and every field in them.
    EXPECT_EQ(store->answerLog(kSubject), rows);
}

TEST_F(ReviewScheduleTest, QuestionsTheBankNoLongerHoldsLeaveQuietly)
{
    ASSERT_TRUE(store);
    ASSERT_TRUE(
        ReviewSchedule::record(*store, {answer(QStringLiteral("1"), Verdict::Wrong, kMonday),
                                        answer(QStringLiteral("2"), Verdict::Wrong, kMonday)}));
    const QDate tomorrow = kMonday.date().addDays(1);
    const QStringList due = ReviewSchedule::due(*store, kSubject, tomorrow);
    ASSERT_EQ(due.size(), 2);
    // kept is the only question the bank still holds, so dropMissing removes the card for "1", the
    // due id that matches no medicalId.
    auto kept = std::make_shared<Question>();
    kept->medicalId = QStringLiteral("2");
    ReviewSchedule::dropMissing(*store, kSubject, due, {kept});
    EXPECT_EQ(ReviewSchedule::due(*store, kSubject, tomorrow), QStringList{QStringLiteral("2")});
    // Dropping a card leaves the answer log as it was.
    EXPECT_EQ(store->answerLog(kSubject).size(), 2) << "the log keeps what was answered";
}

TEST_F(ReviewScheduleTest, TheWriterKeepsTheOrderOfManyAppends)
{
    // AnswerLog::append takes the store as a shared_ptr, so the fixture's unique_ptr is moved into
    // one.
    std::shared_ptr<UserStore> shared = std::move(store);
    ASSERT_TRUE(shared);
    int written = 0;
    {
        // The listener counts writes. Appends that gather before the writer runs can go down in
        // one write, so the count lies between 1 and 200.
        AnswerLog log([&written](const Result<>&) { ++written; });
        for (int i = 0; i < 200; ++i)
            log.append(shared, {answer(QString::number(i), Verdict::Wrong, kMonday.addSecs(i))});
        // This blocks until every append has been tried, before the log is destroyed at the end of
        // the scope.
        log.waitForWritten();
    }
    const QList<AnswerRecord> logged = shared->answerLog(kSubject);
    ASSERT_EQ(logged.size(), 200);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(logged.at(i).questionId, QString::number(i));
    EXPECT_GE(written, 1);
    EXPECT_LE(written, 200) << "rows that gather go down together";
    EXPECT_EQ(ReviewSchedule::due(*shared, kSubject, kMonday.date().addDays(1)).size(), 200);
}

TEST_F(ReviewScheduleTest, TheWriterTellsItsListenerWhatTheStoreRefused)
{
    std::shared_ptr<UserStore> shared = std::move(store);
    ASSERT_TRUE(shared);
    {
        // A second connection on the same file adds a trigger that aborts every insert into
        // answerLog, and it closes at the end of the scope before any write.
        std::unique_ptr<SqlConnection> db =
            SqlConnection::open(UserStore::filePath(dir.path(), QStringLiteral("candidate")), {});
        ASSERT_TRUE(db && db->executeUpdate(QStringLiteral(
                              "create trigger refuse before insert on answerLog begin select "
                              "raise(abort, 'refused'); end")));
    }
    // The listener may run on the writer's thread, so the list it appends to is guarded.
    QMutex mutex;
    QStringList told;
    {
        AnswerLog log([&](const Result<>& written) {
            QMutexLocker lock(&mutex);
            told.append(written.message());
        });
        log.append(shared, {answer(QStringLiteral("1"), Verdict::Wrong, kMonday),
                            answer(QStringLiteral("2"), Verdict::Right, kMonday)});
        log.waitForWritten();
    }
    // Told on each try that failed, never of a success.
    ASSERT_FALSE(told.isEmpty());
    for (const QString& message : std::as_const(told))
        EXPECT_EQ(message, QStringLiteral("2道题的答题记录没有保存，错题复习计划也没有更新"));
    // The abort leaves neither the log rows nor a review card, so the log and the schedule are
    // written together or not at all.
    EXPECT_TRUE(shared->answerLog(kSubject).isEmpty());
    EXPECT_FALSE(shared->reviewCard(kSubject, QStringLiteral("1")));
}

// A write the store refuses (a full disk, a lock held past the busy timeout)
// keeps its rows; they go down, in order, with the next write that works.
TEST_F(ReviewScheduleTest, AFailedWriteKeepsItsRowsForTheNextOne)
{
    const QString path = UserStore::filePath(dir.path(), QStringLiteral("candidate"));
    std::shared_ptr<UserStore> shared = std::move(store);
    ASSERT_TRUE(shared);
    // This connection stays open; the refuse table works as a switch, and the trigger aborts
    // inserts only while that table has a row.
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, {});
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("create table refuse (x)")));
    ASSERT_TRUE(
        db->executeUpdate(QStringLiteral("create trigger refuseAnswers before insert on answerLog"
                                         " when exists (select 1 from refuse)"
                                         " begin select raise(abort, 'disk full'); end")));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("insert into refuse values (1)")));

    AnswerLog log;
    for (int i = 0; i < 5; ++i)
        log.append(shared, {answer(QString::number(i), Verdict::Wrong, kMonday.addSecs(i))});
    log.waitForWritten();
    // All five failed appends are still held by the log.
    EXPECT_EQ(log.unwrittenCount(), 5);
    EXPECT_TRUE(shared->answerLog(kSubject).isEmpty());

    // With the switch cleared, the next append writes the five held rows ahead of its own row.
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("delete from refuse")));
    log.append(shared, {answer(QStringLiteral("5"), Verdict::Wrong, kMonday.addSecs(5))});
    log.waitForWritten();
    EXPECT_EQ(log.unwrittenCount(), 0);
    const QList<AnswerRecord> logged = shared->answerLog(kSubject);
    ASSERT_EQ(logged.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(logged.at(i).questionId, QString::number(i)) << "in the order answered";
    EXPECT_EQ(ReviewSchedule::due(*shared, kSubject, kMonday.date().addDays(1)).size(), 6);
}

} // namespace
