/*
 * Tests DatabaseQueue, which runs units of work one at a time on a connection to a bank file.
 * SetUp writes a fresh TestBank and opens a queue on it. count runs a one-integer query through
 * runWithConnection. The tests check that work from two threads never overlaps, and that
 * runInTransaction commits all or nothing and reports a failed begin, commit or requested
 * rollback. They also check that work calling its own queue is refused and that a closed queue
 * runs nothing. Last, work given to runInTransactionLater must be done, in order, before any later
 * read, close or destruction of the queue.
 */
#include "bank/DatabaseQueue.h"
#include "tests/support/TestBank.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class DatabaseQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = m_dir.filePath(QStringLiteral("MedicalDB.db"));
        TestBank::write(TestBank::small(), path);
        m_queue = DatabaseQueue::open(path, TestBank::passphrase());
        // ASSERT in SetUp stops the test body from running on a queue that failed to open.
        ASSERT_TRUE(m_queue);
    }

    // Returns -1 when the query gives no row or the queue does not run the work.
    int count(const QString& sql)
    {
        int n = -1;
        m_queue->runWithConnection([&](SqlConnection& db) {
            auto rows = db.executeQuery(sql);
            if (rows && rows->next())
                n = rows->stringForColumnIndex(0).toInt();
        });
        return n;
    }

    QTemporaryDir m_dir;
    // Tests close, replace or reset this queue to check what survives each of those.
    std::shared_ptr<DatabaseQueue> m_queue;
};

TEST_F(DatabaseQueueTest, UnitsOfWorkFromTwoThreadsNeverInterleave)
{
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    auto worker = [&] {
        for (int i = 0; i < 50; ++i) {
            m_queue->runWithConnection([&](SqlConnection& db) {
                // fetch_add returns the earlier value, so anything other than zero means another
                // unit of work was still inside.
                if (inside.fetch_add(1) != 0)
                    overlapped = true;
                auto rows = db.executeQuery(QStringLiteral("select * from tQueOpt"));
                while (rows && rows->next()) {
                }
                // The sleep widens the window in which an overlap would show.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                inside.fetch_sub(1);
            });
        }
    };
    std::thread a(worker), b(worker);
    a.join();
    b.join();
    EXPECT_FALSE(overlapped);
}

TEST_F(DatabaseQueueTest, NeitherThreadSeesHalfOfTheOthersTransaction)
{
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int round = 0; round < 20; ++round) {
            // Each round sets the same four rows (queId 100 to 103) to one status, 1 or 2 in turn.
            // The last round, 19, writes 19 % 2 + 1 = 2.
            m_queue->runInTransaction([&](SqlConnection& db, bool&) {
                for (int i = 0; i < 4; ++i) {
                    db.executeUpdate(
                        QStringLiteral("update tQue set userStatus = ? where queId = ?"),
                        {QString::number(round % 2 + 1), qint64(100 + i)});
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
            });
        }
        writing = false;
    });
    std::vector<int> seen;
    while (writing) {
        // coalesce turns NULL into 0. If the four updated rows are all of tQue, a reader sees them
        // all 0, all 1 or all 2; two distinct values would mean it saw a transaction half done.
        const int distinct =
            count(QStringLiteral("select count(distinct coalesce(userStatus, 0)) from tQue"));
        seen.push_back(distinct);
    }
    writer.join();
    for (int distinct : seen)
        EXPECT_EQ(distinct, 1) << "a half-written transaction was visible";
    EXPECT_EQ(count(QStringLiteral("select count(*) from tQue where userStatus = 2")), 4);
}

TEST_F(DatabaseQueueTest, RollbackWhenTheWorkAsksForIt)
{
    // Setting rollback makes runInTransaction undo the update and return false.
    const bool committed = m_queue->runInTransaction([](SqlConnection& db, bool& rollback) {
        db.executeUpdate(QStringLiteral("update tQue set userFav = 1"));
        rollback = true;
    });
    EXPECT_FALSE(committed);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tQue where userFav = 1")), 0);
}

TEST_F(DatabaseQueueTest, ATransactionThatCannotBeginOrCommitIsReported)
{
    // A transaction left open on the connection: the exclusive one cannot begin.
    bool ran = false;
    // Leaves a plain BEGIN open on the connection after the unit of work ends.
    m_queue->runWithConnection(
        [](SqlConnection& db) { db.executeUpdate(QStringLiteral("begin")); });
    // runInTransaction's own begin then fails, so it returns false without calling the work.
    const bool committed = m_queue->runInTransaction([&](SqlConnection&, bool&) { ran = true; });
    EXPECT_FALSE(committed) << "a transaction cannot begin inside another";
    EXPECT_FALSE(ran) << "the work does not run outside its transaction";
    // Ends the leftover transaction so the second half of the test starts clean.
    m_queue->runWithConnection(
        [](SqlConnection& db) { db.executeUpdate(QStringLiteral("rollback")); });

    // A deferred foreign-key failure surfaces only at commit.
    m_queue->runWithConnection([](SqlConnection& db) {
        // With enforcement on and the constraint deferred, the orphan child row is rejected only
        // at commit.
        db.executeUpdate(QStringLiteral("PRAGMA foreign_keys = ON"));
        db.executeUpdate(QStringLiteral("create table parent (id integer primary key)"));
        db.executeUpdate(QStringLiteral("create table child (pid integer references parent(id) "
                                        "deferrable initially deferred)"));
    });
    // Neither statement fails on its own. The commit fails, and the test expects both statements
    // undone.
    const bool orphan = m_queue->runInTransaction([](SqlConnection& db, bool&) {
        db.executeUpdate(QStringLiteral("insert into child values (7)"));
        db.executeUpdate(QStringLiteral("update tQue set userFav = 1"));
    });
    EXPECT_FALSE(orphan) << "the commit fails";
    EXPECT_EQ(count(QStringLiteral("select count(*) from child")), 0)
        << "and everything is rolled back";
    EXPECT_EQ(count(QStringLiteral("select count(*) from tQue where userFav = 1")), 0);
    // An empty transaction commits, which shows the failed commit left no transaction open.
    EXPECT_TRUE(m_queue->runInTransaction([](SqlConnection&, bool&) {}))
        << "the queue is usable again";
}

TEST_F(DatabaseQueueTest, SubmittingToItsOwnQueueIsRefusedNotADeadlock)
{
    bool innerRan = false;
    bool innerAccepted = true;
    // The inner call is made from inside the queue's own work. The test expects it to return false
    // rather than wait forever on itself.
    const bool outerAccepted = m_queue->runWithConnection([&](SqlConnection&) {
        innerAccepted = m_queue->runInTransaction([&](SqlConnection&, bool&) { innerRan = true; });
    });
    EXPECT_TRUE(outerAccepted);
    EXPECT_FALSE(innerAccepted);
    EXPECT_FALSE(innerRan);
    // The queue is still usable afterwards.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tQue")), 4);
}

TEST_F(DatabaseQueueTest, AClosedQueueRunsNothing)
{
    // Once closed, the queue returns false and never calls the work.
    m_queue->close();
    bool ran = false;
    EXPECT_FALSE(m_queue->runWithConnection([&](SqlConnection&) { ran = true; }));
    EXPECT_FALSE(ran);
}

// Work left to the writer thread: the caller goes on at once, yet whatever
// comes next on the queue (a read, a close) sees the work done, in order.
TEST_F(DatabaseQueueTest, WorkLeftToTheWriterIsDoneBeforeAnythingThatFollows)
{
    using namespace std::chrono_literals;
    std::atomic<bool> started = false;
    // Slow writes, so that what follows would overtake them without the wait.
    const auto slowWrite = [&started](const char* answer) {
        return [&started, answer](SqlConnection& db, bool&) {
            started = true;
            std::this_thread::sleep_for(150ms);
            db.executeUpdate(QStringLiteral("update tQue set userAnswer = "
                                            "ifnull(userAnswer, '') || ? where queId = 100"),
                             {QString::fromLatin1(answer)});
        };
    };
    const auto answers = [this] {
        QString value;
        m_queue->runWithConnection([&](SqlConnection& db) {
            auto rows = db.executeQuery(QStringLiteral("select userAnswer from tQue where "
                                                       "queId = 100"));
            if (rows && rows->next())
                value = rows->stringForColumnIndex(0);
        });
        return value;
    };

    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_queue->runInTransactionLater(slowWrite("A")));
    ASSERT_TRUE(m_queue->runInTransactionLater(slowWrite("B")));
    // Two queued 150 ms writes that return in under 150 ms show that runInTransactionLater does
    // not wait for its work.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 150ms) << "the caller did not wait";
    // The read waits for both queued writes and sees them applied in the order given.
    EXPECT_EQ(answers(), u"AB") << "a read waits for both writes, in the order given";

    // From another thread too.
    ASSERT_TRUE(m_queue->runInTransactionLater(slowWrite("C")));
    QString seen;
    // A read from another thread waits for the queued write as well.
    std::thread reader([&] { seen = answers(); });
    reader.join();
    EXPECT_EQ(seen, u"ABC");

    // Closing waits for the write; nothing is given to a closed queue.
    started = false;
    ASSERT_TRUE(m_queue->runInTransactionLater(slowWrite("D")));
    // close waits for the pending write D, so started is true afterwards.
    m_queue->close();
    EXPECT_TRUE(started);
    // A closed queue refuses new work.
    EXPECT_FALSE(m_queue->runInTransactionLater(slowWrite("E")));
    // A new queue on the same file shows that D was written.
    m_queue =
        DatabaseQueue::open(m_dir.filePath(QStringLiteral("MedicalDB.db")), TestBank::passphrase());
    ASSERT_TRUE(m_queue);
    EXPECT_EQ(answers(), u"ABCD");

    // Nor does a queue going away lose what it was given.
    ASSERT_TRUE(m_queue->runInTransactionLater(slowWrite("F")));
    // Dropping the last reference must still finish F before the next queue reads.
    m_queue.reset();
    m_queue =
        DatabaseQueue::open(m_dir.filePath(QStringLiteral("MedicalDB.db")), TestBank::passphrase());
    EXPECT_EQ(answers(), u"ABCDF");
}

} // namespace
