/*
 * Tests DatabaseManager, which opens a bank file at a path that it asks a callback for at each
 * open, and hands out a shared DatabaseQueue over that bank. Each test writes a TestBank into its
 * own temporary directory and builds a manager with the test passphrase. The manager is opened
 * directly, or by a DAO through openBank or bankReadable, and only then does databaseQueue give a
 * queue that runs work. The tests cover index creation, reopening from different threads, a bank
 * another connection has locked, a wrong key, a missing file or folder, and closing. countRows
 * reads one integer back through a queue.
 */
#include "bank/DatabaseManager.h"
#include "bank/BankIndexes.h"
#include "bank/DAO.h"
#include "tests/support/TestBank.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Returns the first column of the first row as an int. It gives -1 when the query yields no result
// set or no row, or when the queue does not run the work, and the tests use -1 to mean "no such
// table".
int countRows(DatabaseQueue& queue, const QString& sql)
{
    int n = -1;
    // n is captured by reference and read once the call returns, so the work must have finished by
    // then.
    queue.runWithConnection([&](SqlConnection& db) {
        auto rows = db.executeQuery(sql);
        if (rows && rows->next())
            n = rows->stringForColumnIndex(0).toInt();
    });
    return n;
}

class DatabaseManagerTest : public ::testing::Test {
protected:
    // The callback captures a copy of path, so every open asks for the same file.
    // FollowsTheCurrentPathAtEveryOpen instead captures a variable by reference so that it can
    // change it between opens.
    DatabaseManager managerFor(const QString& path)
    {
        return DatabaseManager([path] { return path; }, TestBank::passphrase());
    }
    // Each test gets a fresh directory, which QTemporaryDir removes when the fixture is destroyed,
    // so no bank file is left over between tests.
    QTemporaryDir m_dir;
};

TEST_F(DatabaseManagerTest, OpensTheBankItIsPointedAt)
{
    const QString path = m_dir.filePath(QStringLiteral("MedicalDB.db"));
    TestBank::write(TestBank::small(), path);
    DatabaseManager manager = managerFor(path);
    // Constructing the manager does not open the bank.
    EXPECT_FALSE(manager.isDatabaseOpened());
    ASSERT_TRUE(manager.openDataBase());
    EXPECT_TRUE(manager.isDatabaseOpened());
    EXPECT_EQ(manager.dataBasePath(), path);
    // The tests expect TestBank::small() to hold four rows in tQue.
    EXPECT_EQ(countRows(*manager.databaseQueue(), QStringLiteral("select count(*) from tQue")), 4);
}

TEST_F(DatabaseManagerTest, TheFirstOpenAddsTheLoadersIndexesAndNothingElse)
{
    const QString path = m_dir.filePath(QStringLiteral("MedicalDB.db"));
    TestBank::write(TestBank::small(), path, {BankSchema::ColumnTypes::Untyped, false});
    const QString indexes =
        QStringLiteral("select count(*) from sqlite_master where type = 'index'");
    const QString tables =
        QStringLiteral("select group_concat(sql, ';') from sqlite_master where type = 'table'");
    const auto text = [](DatabaseQueue& queue, const QString& sql) {
        QString value;
        queue.runWithConnection([&](SqlConnection& db) {
            auto rows = db.executeQuery(sql);
            if (rows && rows->next())
                value = rows->stringForColumnIndex(0);
        });
        return value;
    };
    // Reads the tables through a separate queue opened straight on the file before any manager
    // touches it. The temporary shared pointer goes away at the end of the statement.
    const QString tablesBefore = text(*DatabaseQueue::open(path, TestBank::passphrase()), tables);
    ASSERT_FALSE(tablesBefore.isEmpty());
    DatabaseManager manager = managerFor(path);
    ASSERT_TRUE(manager.openDataBase());
    EXPECT_EQ(countRows(*manager.databaseQueue(), indexes), BankIndexes::statements().size());
    EXPECT_EQ(text(*manager.databaseQueue(), tables), tablesBefore)
        << "the tables are as they were";
    EXPECT_EQ(countRows(*manager.databaseQueue(), QStringLiteral("select count(*) from tQue")), 4);
    manager.closeDataBase();
    // The second open must succeed with the same passphrase and must not create the indexes again,
    // so the count stays the same.
    ASSERT_TRUE(manager.openDataBase()) << "the second open of the bank knows its key";
    EXPECT_EQ(countRows(*manager.databaseQueue(), indexes), BankIndexes::statements().size())
        << "added once";
}

TEST_F(DatabaseManagerTest, ABankWithoutTheTagTableGetsEveryOtherIndex)
{
    const QString path = m_dir.filePath(QStringLiteral("MedicalDB.db"));
    TestBank::write(TestBank::small(), path, {BankSchema::ColumnTypes::Text, false});
    {
        // The inner scope destroys this connection before the manager opens the file.
        std::unique_ptr<SqlConnection> older = SqlConnection::open(path, TestBank::passphrase());
        ASSERT_TRUE(older && older->executeUpdate(QStringLiteral("drop table tQuePoint")));
    }
    DatabaseManager manager = managerFor(path);
    ASSERT_TRUE(manager.openDataBase());
    // The test expects exactly one BankIndexes statement to target tQuePoint. Without that table
    // only its index is skipped, and the open still succeeds.
    EXPECT_EQ(countRows(*manager.databaseQueue(),
                        QStringLiteral("select count(*) from sqlite_master where type = 'index'")),
              BankIndexes::statements().size() - 1)
        << "all but the one on tQuePoint";
    EXPECT_EQ(countRows(*manager.databaseQueue(),
                        QStringLiteral("select count(*) from sqlite_master where type = 'table' "
                                       "and name = 'tQuePoint'")),
              0)
        << "no table is added to a publisher's bank";
}

TEST_F(DatabaseManagerTest, IndexesACommitCannotStoreLeaveNoTransactionOpen)
{
    const QString path = m_dir.filePath(QStringLiteral("MedicalDB.db"));
    TestBank::write(TestBank::small(), path, {BankSchema::ColumnTypes::Untyped, false});
    const QString indexes =
        QStringLiteral("select count(*) from sqlite_master where type = 'index'");
    // Two connections on one file. The reader keeps a statement stepping, which holds the file for
    // reading, so the writer's commit cannot get it.
    std::unique_ptr<SqlConnection> reader = SqlConnection::open(path, TestBank::passphrase());
    std::unique_ptr<SqlConnection> writer = SqlConnection::open(path, TestBank::passphrase());
    ASSERT_TRUE(reader && writer);

    // A statement under way on another connection holds the file for reading.
    std::optional<ResultSet> reading =
        reader->executeQuery(QStringLiteral("select queId from tQue"));
    ASSERT_TRUE(reading && reading->next());
    // ensure returns false when its commit fails. The test expects it to roll back rather than
    // leave its transaction open.
    EXPECT_FALSE(BankIndexes::ensure(*writer)) << "the commit cannot take the file";
    reading->close();

    // A new exclusive transaction can only begin if ensure left none open, and the test rolls it
    // back at once.
    EXPECT_TRUE(writer->executeUpdate(QStringLiteral("begin exclusive transaction")))
        << "no transaction was left open";
    writer->executeUpdate(QStringLiteral("rollback transaction"));
    auto count = writer->executeQuery(indexes);
    ASSERT_TRUE(count && count->next());
    // Zero indexes means the failed commit left no partial set of indexes behind.
    EXPECT_EQ(count->stringForColumnIndex(0).toInt(), 0) << "nothing changed";
    count->close();
    EXPECT_TRUE(BankIndexes::ensure(*writer)) << "added once the reader is done";
}

TEST_F(DatabaseManagerTest, AClosedBankIsReopenedOnlyOnTheManagersOwnThread)
{
    const QString path = m_dir.filePath(QStringLiteral("MedicalDB.db"));
    TestBank::write(TestBank::small(), path);
    // Counts calls to the path callback. It is atomic because the callback could be reached from
    // the background thread.
    std::atomic<int> pathAsked{0};
    DatabaseManager manager(
        [&] {
            ++pathAsked;
            return path;
        },
        TestBank::passphrase());
    ASSERT_TRUE(manager.openDataBase());
    manager.closeDataBase();
    // The count is taken after the explicit open, so any later rise means a reopen was tried.
    const int asked = pathAsked;

    bool readable = true;
    // The thread is joined before readable and pathAsked are read.
    std::thread([&] { readable = DAO(manager).bankReadable(); }).join();
    EXPECT_FALSE(readable) << "work on a background thread finds the bank closed";
    EXPECT_EQ(pathAsked, asked) << "and never asks for its path";
    EXPECT_FALSE(manager.isDatabaseOpened());

    // On the thread that built the manager, the same check reopens the closed bank.
    EXPECT_TRUE(DAO(manager).bankReadable()) << "the manager's own thread reopens it";
    EXPECT_TRUE(manager.isDatabaseOpened());
}

// Another process writing the bank holds its lock for a moment: the bank
// is busy, not damaged, and neither opening nor the readability check says
// otherwise.
TEST_F(DatabaseManagerTest, ABankAnotherProcessIsWritingIsReadableNotDamaged)
{
    using namespace std::chrono_literals;
    const QString path = m_dir.filePath(QStringLiteral("MedicalDB.db"));
    TestBank::write(TestBank::small(), path);
    std::unique_ptr<SqlConnection> other = SqlConnection::open(path, TestBank::passphrase());
    ASSERT_TRUE(other);
    // Starts an exclusive transaction on the other connection and changes every row. It then
    // returns a thread that commits after the delay, which the caller must join. The thread
    // captures other by reference, so other has to outlive the join.
    const auto holdFor = [&](std::chrono::milliseconds hold) {
        EXPECT_TRUE(other->executeUpdate(QStringLiteral("begin exclusive")));
        EXPECT_TRUE(other->executeUpdate(QStringLiteral("update tQue set userFav = '1'")));
        return std::thread([&other, hold] {
            std::this_thread::sleep_for(hold);
            other->executeUpdate(QStringLiteral("commit"));
        });
    };

    std::thread release = holdFor(300ms);
    DatabaseManager manager([path] { return path; }, TestBank::passphrase());
    // The open happens while the lock is held. Its result is checked only after the join, so the
    // commit always runs.
    const bool opened = bool(manager.openDataBase());
    EXPECT_TRUE(DAO(manager).bankReadable()) << "opened while the other held the lock";
    release.join();
    EXPECT_TRUE(opened);

    release = holdFor(300ms);
    EXPECT_TRUE(DAO(manager).bankReadable()) << "checked while the other held the lock";
    release.join();
    // Both counts match only if every row carries the other connection's committed userFav '1'.
    EXPECT_EQ(countRows(*manager.databaseQueue(),
                        QStringLiteral("select count(*) from tQue where userFav = '1'")),
              countRows(*manager.databaseQueue(), QStringLiteral("select count(*) from tQue")))
        << "the other's writes are there";
}

TEST_F(DatabaseManagerTest, ABankKeyedWithAnotherPassphraseRunsNothing)
{
    const QString path = m_dir.filePath(QStringLiteral("MedicalDB.db"));
    TestBank::write(TestBank::small(), path);
    DatabaseManager manager([path] { return path; }, QByteArrayLiteral("another passphrase"));
    // The result is not checked here: the test only needs the queue to exist, and expects that
    // queue to refuse any work.
    manager.openDataBase();
    const std::shared_ptr<DatabaseQueue> queue = manager.databaseQueue();
    ASSERT_TRUE(queue);
    EXPECT_FALSE(queue->runWithConnection([](SqlConnection&) {})) << "the key does not fit";
    manager.closeDataBase();
    // After a key that does not fit, the next openDataBase reports failure at once.
    EXPECT_FALSE(manager.openDataBase()) << "known at once the second time";
    // A DAO on that manager returns an empty list.
    EXPECT_EQ(DAO(manager).getCategoryWithID(QStringLiteral("0")).size(), 0);
}

TEST_F(DatabaseManagerTest, MissingFileInAnExistingFolderIsCreatedEmpty)
{
    const QString path = m_dir.filePath(QStringLiteral("MedicalDB.db"));
    DatabaseManager manager = managerFor(path);
    // The folder exists but the file does not, so opening creates an empty database at the path.
    ASSERT_TRUE(manager.openDataBase());
    ASSERT_TRUE(DAO(manager).openBank());
    auto queue = manager.databaseQueue();
    ASSERT_TRUE(queue);
    // countRows gives -1 because tQue does not exist.
    EXPECT_EQ(countRows(*queue, QStringLiteral("select count(*) from tQue")), -1)
        << "no table, no result";
    bool anyRow = false;
    queue->runWithConnection([&](SqlConnection& db) {
        auto rows = db.executeQuery(QStringLiteral("select * from tCate"));
        anyRow = rows && rows->next();
    });
    EXPECT_FALSE(anyRow);
    manager.closeDataBase();
    // The created file stays on disk after close.
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(DatabaseManagerTest, MissingFolderLeavesTheManagerClosedAndDaosEmptyHanded)
{
    // The folder no/such is never created, so no open can create the file.
    DatabaseManager manager = managerFor(m_dir.filePath(QStringLiteral("no/such/MedicalDB.db")));
    EXPECT_FALSE(manager.openDataBase());
    EXPECT_FALSE(manager.isDatabaseOpened());
    EXPECT_FALSE(manager.databaseQueue());
    // openBank on a closed manager calls openDataBase again, and on failure carries
    // cannotOpenMessage.
    const Result<> reopened = DAO(manager).openBank();
    EXPECT_FALSE(reopened) << "the DAO retries the open, which fails again";
    EXPECT_EQ(reopened.message(), DatabaseManager::cannotOpenMessage());
    EXPECT_FALSE(manager.databaseQueue());
    // Neither open created any part of the missing folder.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("no"))));
}

TEST_F(DatabaseManagerTest, ReopenThroughADaoCreatesUserinfoOnce)
{
    const QString path = m_dir.filePath(QStringLiteral("MedicalDB.db"));
    TestBank::write(TestBank::small(), path);
    DatabaseManager manager = managerFor(path);
    ASSERT_TRUE(manager.openDataBase());
    const QString userinfo =
        QStringLiteral("select count(*) from sqlite_master where name = 'userinfo'");
    // Opening through the manager alone creates no userinfo table; a DAO's openBank does.
    EXPECT_EQ(countRows(*manager.databaseQueue(), userinfo), 0)
        << "an open by the manager adds nothing";

    // The second round finds userinfo already there, and sqlite_master must still hold exactly one
    // entry for it.
    for (int round = 0; round < 2; ++round) {
        manager.closeDataBase();
        EXPECT_FALSE(manager.isDatabaseOpened());
        ASSERT_TRUE(DAO(manager).openBank());
        auto queue = manager.databaseQueue();
        ASSERT_TRUE(queue);
        EXPECT_TRUE(manager.isDatabaseOpened());
        EXPECT_EQ(countRows(*queue, userinfo), 1);
        EXPECT_EQ(countRows(*queue, QStringLiteral("select count(*) from tQue")), 4);
    }
}

TEST_F(DatabaseManagerTest, CloseLeavesTheOldQueueClosedUntilTheNextOpen)
{
    const QString path = m_dir.filePath(QStringLiteral("MedicalDB.db"));
    TestBank::write(TestBank::small(), path);
    DatabaseManager manager = managerFor(path);
    ASSERT_TRUE(manager.openDataBase());
    auto old = manager.databaseQueue();
    manager.closeDataBase();
    manager.closeDataBase(); // closing twice does nothing more
    // After close the manager still hands out the same queue object. That queue is now closed, so
    // it refuses work.
    EXPECT_EQ(manager.databaseQueue(), old);
    EXPECT_FALSE(old->runWithConnection([](SqlConnection&) {}));
    ASSERT_TRUE(manager.openDataBase());
    // The next open makes a new queue rather than reviving the old one.
    EXPECT_NE(manager.databaseQueue(), old);
}

TEST_F(DatabaseManagerTest, FollowsTheCurrentPathAtEveryOpen)
{
    const QString first = m_dir.filePath(QStringLiteral("a.db"));
    const QString second = m_dir.filePath(QStringLiteral("b.db"));
    BankContent other = TestBank::small();
    // The second bank keeps only its first question, so counts of 4 and 1 tell which file is open.
    other.questions.resize(1);
    TestBank::write(TestBank::small(), first);
    TestBank::write(other, second);
    QString current = first;
    DatabaseManager manager([&current] { return current; }, TestBank::passphrase());
    ASSERT_TRUE(manager.openDataBase());
    EXPECT_EQ(countRows(*manager.databaseQueue(), QStringLiteral("select count(*) from tQue")), 4);
    // The path changes before close, and the next open uses it because the callback is called at
    // each open.
    current = second;
    manager.closeDataBase();
    ASSERT_TRUE(manager.openDataBase());
    EXPECT_EQ(countRows(*manager.databaseQueue(), QStringLiteral("select count(*) from tQue")), 1);
}

} // namespace
