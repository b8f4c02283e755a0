// A damaged store is kept aside and a fresh one made; a sound one, even one
// another process holds for a moment, is never moved. Numbers a damaged or
// edited store holds reach the screens only within their ranges.
#include "bank/SqlConnection.h"
#include "prep/Fsrs.h"
#include "prep/PaperMarking.h"
#include "prep/UserStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <thread>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// `m_dir` is declared before `m_path` on purpose, because `m_path` is initialized from
// `m_dir.path()` and members initialize in declaration order. Each test gets its own folder,
// removed with it.
class UserStoreRecoveryTest : public ::testing::Test {
protected:
    // A store with an exam date and a paper of many chapters in it, some pages long.
    void writeSoundStore()
    {
        std::unique_ptr<UserStore> store = UserStore::open(m_path);
        ASSERT_TRUE(store);
        // The exam date written here is what a fresh store lacks, so the tests below can tell a
        // replaced store from the original.
        ASSERT_TRUE(store->setExamDate(QStringLiteral("zy"), QDate(2027, 5, 1)));
        PaperRecord paper;
        paper.subject = QStringLiteral("zy");
        paper.handedIn = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
        // 300 chapter rows make the file large enough that cutting it in half removes written
        // content, not just empty space.
        for (int i = 0; i < 300; ++i)
            paper.chapters.append(
                {QString::number(i), QStringLiteral("第%1章").arg(i), 1, 1, 0, 0});
        ASSERT_TRUE(store->addPaper(paper));
    }
    QStringList keptAside() const
    {
        // Lists both files and folders matching the kept-aside name, with Hidden and System
        // included so none is missed. The result is used to clear earlier rows and to check that
        // exactly one copy was kept.
        return QDir(m_dir.path())
            .entryList({QStringLiteral("candidate.store.unreadable-*.sqlite")},
                       QDir::AllEntries | QDir::Hidden | QDir::System);
    }

    QTemporaryDir m_dir;
    QString m_path = UserStore::filePath(m_dir.path(), QStringLiteral("candidate"));
};

TEST_F(UserStoreRecoveryTest, ADamagedStoreIsKeptAsideAndAFreshOneTakesItsPlace)
{
    const struct {
        const char* what;
        std::function<void(const QString&)> damage;
    } rows[] = {
        {"junk",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // 4096 bytes of 'x' replace the database header, so the file can no longer be read as
             // SQLite.
             file.write(QByteArray(4096, 'x'));
         }},
        {"cut in half",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.resize(QFileInfo(path).size() / 2));
         }},
        {"a folder",
         [](const QString& path) {
             QFile::remove(path);
             // The store path becomes a non-empty folder, so it can't be opened as a file. The
             // folder is also why cleanup needs `removeRecursively`.
             ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
         }},
        {"mode 000", [](const QString& path) { ASSERT_TRUE(QFile::setPermissions(path, {})); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Root can read a mode 000 file, so that row would not damage anything under root and is
        // skipped.
        if (std::string(row.what) == "mode 000" && ::geteuid() == 0) {
            std::printf("  (mode 000 not tried: root reads any file)\n");
            continue;
        }
        // Clears copies kept aside by the previous row, so the single-entry check below sees only
        // this row's copy.
        for (const QString& old : keptAside()) {
            const QString oldPath = m_dir.filePath(old);
            if (QFileInfo(oldPath).isDir())
                QDir(oldPath).removeRecursively();
            else
                QFile::remove(oldPath);
        }
        // The previous row removed the store path at its end, so each row damages a freshly
        // written sound store.
        writeSoundStore();
        // Applies the damage, then takes what bytes remain for the later comparison. The result is
        // empty when the path can't be opened as a file, as with the folder.
        const QByteArray damagedBytes = [&] {
            row.damage(m_path);
            QFile file(m_path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // A journal beside the damaged file never reaches the fresh store.
        QFile journal(m_path + QStringLiteral("-journal"));
        // A junk journal beside the damaged file must not be replayed into the fresh store; its
        // absence is checked after recovery.
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(512, 'j'));
        journal.close();

        UserStore::Recovered opened = UserStore::openOrRecover(m_path);
        ASSERT_TRUE(opened.store);
        // A missing exam date shows the store is new rather than the damaged one read back.
        EXPECT_FALSE(opened.store->examDate(QStringLiteral("zy"))) << "a fresh store";
        EXPECT_TRUE(opened.store->setExamDate(QStringLiteral("zy"), QDate(2027, 6, 1)))
            << "and it takes writes";
        // Exactly one entry is kept aside, and it is the path `openOrRecover` reported.
        ASSERT_EQ(keptAside(), QStringList{QFileInfo(opened.keptAside).fileName()});
        const QFileInfo aside(opened.keptAside);
        EXPECT_TRUE(aside.exists());
        // Only a file copy is compared byte for byte; a folder kept aside is only checked to
        // exist.
        if (aside.isFile()) {
            QFile kept(opened.keptAside);
            // Owner read and write are restored so a copy kept aside with mode 000 can be opened
            // for the comparison.
            QFile::setPermissions(opened.keptAside, QFile::ReadOwner | QFile::WriteOwner);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), damagedBytes) << "kept as it was";
        }
        EXPECT_FALSE(QFile::exists(m_path + QStringLiteral("-journal")));
        EXPECT_TRUE(opened.store->papers(QStringLiteral("zy")).isEmpty());
        EXPECT_FALSE(UserStore::keptAsideNotice(opened.keptAside).isEmpty());
        // The notice must show the kept path in the platform's native separators.
        EXPECT_TRUE(UserStore::keptAsideNotice(opened.keptAside)
                        .contains(QDir::toNativeSeparators(opened.keptAside)));
        // The store is closed before its file is removed, so the next row starts from no file at
        // all.
        opened.store.reset();
        QFile::remove(m_path);
    }
}

TEST_F(UserStoreRecoveryTest, ASoundStoreIsNeverMovedEvenWhileAnotherProcessWritesIt)
{
    writeSoundStore();
    // A second connection takes an exclusive lock and leaves an insert uncommitted. A store that
    // is only locked must not be taken for a damaged one.
    std::unique_ptr<SqlConnection> other = SqlConnection::open(m_path, {});
    ASSERT_TRUE(other && other->executeUpdate(QStringLiteral("begin exclusive")));
    ASSERT_TRUE(other->executeUpdate(
        QStringLiteral("insert into examDate (subject, day) values ('other', '2027-01-01')")));
    // The thread captures `other` by reference, so the join below must come before `other` goes
    // out of scope. It commits after 300 ms, while `openOrRecover` is waiting.
    std::thread release([&] {
        std::this_thread::sleep_for(300ms);
        other->executeUpdate(QStringLiteral("commit"));
    });
    UserStore::Recovered opened = UserStore::openOrRecover(m_path);
    release.join();
    ASSERT_TRUE(opened.store) << "it waited for the other writer";
    EXPECT_TRUE(opened.keptAside.isEmpty());
    EXPECT_TRUE(keptAside().isEmpty());
    EXPECT_EQ(opened.store->examDate(QStringLiteral("zy")), QDate(2027, 5, 1));
    // Seeing the other writer's row shows the open waited for the commit, rather than failing or
    // replacing the file.
    EXPECT_EQ(opened.store->examDate(QStringLiteral("other")), QDate(2027, 1, 1));
}

TEST_F(UserStoreRecoveryTest, AStoreFromANewerApplicationIsNotTakenForADamagedOne)
{
    {
        std::unique_ptr<SqlConnection> db = SqlConnection::open(m_path, {});
        // An otherwise empty database with user_version 99 stands for a store from a newer
        // application.
        ASSERT_TRUE(db && db->executeUpdate(QStringLiteral("pragma user_version = 99")));
    }
    UserStore::Recovered opened = UserStore::openOrRecover(m_path);
    // The open fails, yet nothing is kept aside, so a newer store is neither replaced nor moved.
    EXPECT_FALSE(opened.store);
    EXPECT_TRUE(opened.keptAside.isEmpty());
    EXPECT_TRUE(keptAside().isEmpty());
}

TEST_F(UserStoreRecoveryTest, StoredNumbersReachTheScreensOnlyWithinTheirRanges)
{
    // The first open creates the schema; the raw connection then writes values past the store's
    // own checks.
    ASSERT_TRUE(UserStore::open(m_path));
    {
        std::unique_ptr<SqlConnection> db = SqlConnection::open(m_path, {});
        ASSERT_TRUE(db);
        // The rows hold INT_MAX and INT_MIN, a time limit beyond 32 bits, and 'nan' and '1e308' as
        // card numbers.
        for (const char* sql : {
                 "insert into examRoom values ('big', 2147483647, 21474837)",
                 "insert into examRoom values ('small', -5, -2147483648)",
                 "insert into openPaper (subject, started, timeLimit, passPercent) values ('big', "
                 "'2026-12-13T09:00:00.000Z', 99999999999,"
                 " 21474837)",
                 "insert into reviewCard values ('big', 'q', 'nan', '1e308', "
                 "'2026-12-13T09:00:00.000Z', '2026-12-13', '2026-12-12T09:00:00.000Z', "
                 "2147483647, 2147483647, 2147483647, 2147483647, 0)",
                 "insert into reviewCard values ('small', 'q', -1, -3, "
                 "'2026-12-13T09:00:00.000Z', '2026-12-13', '2026-12-12T09:00:00.000Z', "
                 "-9, -9, -9, -9, 0)",
             })
            ASSERT_TRUE(db->executeUpdate(QString::fromLatin1(sql))) << sql;
    }
    std::unique_ptr<UserStore> store = UserStore::open(m_path);
    ASSERT_TRUE(store);
    // Out-of-range values are clamped to the named limits rather than rejected.
    EXPECT_EQ(
        store->examRoomSettings(QStringLiteral("big")),
        (ExamRoomSettings{ExamRoomSettings::kMostMinutes, ExamRoomSettings::kMostPassPercent}));
    EXPECT_EQ(
        store->examRoomSettings(QStringLiteral("small")),
        (ExamRoomSettings{ExamRoomSettings::kLeastMinutes, ExamRoomSettings::kLeastPassPercent}));
    const std::optional<OpenPaper> paper = store->openPaper(QStringLiteral("big"));
    ASSERT_TRUE(paper);
    // The time limit is held in seconds, so the clamp is `kMostMinutes` × 60.
    EXPECT_EQ(paper->timeLimit, ExamRoomSettings::kMostMinutes * 60);
    EXPECT_EQ(paper->passPercent, 100);
    // 21474837 × 100 = 2147483700, which is above INT_MAX. A full pass line must still come back
    // whole rather than wrapping.
    EXPECT_EQ(PaperMarking::passLine(21474837, paper->passPercent), 21474837);

    const QDateTime now(QDate(2026, 12, 14), QTime(9, 0));
    for (const char* subject : {"big", "small"}) {
        SCOPED_TRACE(subject);
        const std::optional<ReviewCard> card =
            store->reviewCard(QString::fromLatin1(subject), QStringLiteral("q"));
        ASSERT_TRUE(card);
        // Each card read back is within its range: stability positive, difficulty from 1 to 10,
        // and reps from 0 to `kMaxCount`.
        EXPECT_GT(card->memory.stability, 0);
        EXPECT_GE(card->memory.difficulty, 1);
        EXPECT_LE(card->memory.difficulty, 10);
        EXPECT_GE(card->memory.reps, 0);
        EXPECT_LE(card->memory.reps, Fsrs::kMaxCount);
        EXPECT_GE(card->rightStreak, 0);
        // Reviewing such a card must keep the next interval between 1 day and the default maximum.
        const Fsrs::Card next = Fsrs::review(card->memory, Fsrs::Rating::Again, now);
        EXPECT_LE(next.reps, Fsrs::kMaxCount);
        EXPECT_GE(next.scheduledDays, 1);
        EXPECT_LE(next.scheduledDays, Fsrs::Parameters::defaults().maximumInterval);
    }
    // The card is built in memory with INT_MAX counts, so a review that increments them must stop
    // at `kMaxCount` rather than overflow.
    Fsrs::Card edited;
    edited.state = Fsrs::State::Review;
    edited.stability = 1e300;
    edited.difficulty = 5;
    edited.lastReview = now.addDays(-1);
    edited.reps = INT_MAX;
    edited.lapses = INT_MAX;
    const Fsrs::Card next = Fsrs::review(edited, Fsrs::Rating::Again, now);
    EXPECT_EQ(next.reps, Fsrs::kMaxCount);
    EXPECT_EQ(next.lapses, Fsrs::kMaxCount);
}

} // namespace
