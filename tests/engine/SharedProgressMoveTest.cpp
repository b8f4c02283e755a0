// The progress an older release kept in a subject's shared bank is handed to
// the account it belongs to, and to no other.
#include "session/SharedProgressMove.h"

#include "bank/SqlConnection.h"
#include "tests/support/TestBank.h"
#include "workspace/BankLocation.h"
#include "workspace/DBPathModel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Opens a new connection on each call and returns <unreadable> when the file will not open, the
// query fails or no row comes back, so an absent account copy never equals a count.
QString value(const QString& path, const QString& sql)
{
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, TestBank::passphrase());
    std::optional<ResultSet> rows = db ? db->executeQuery(sql) : std::nullopt;
    return rows && rows->next() ? rows->stringForColumnIndex(0) : QStringLiteral("<unreadable>");
}

// Counts questions with any status, star or note; the old layout marks questions 1, 2 and 4, so 3
// means the progress is there and 0 means it has gone.
const QString kProgress = QStringLiteral(
    "select count(*) from tQue where userStatus is not null or userFav is not null or userNote is "
    "not null");

class SharedProgressMoveTest : public ::testing::Test {
protected:
    QString documents() const { return m_dir.filePath(QStringLiteral("Documents")); }
    QString caches() const { return m_dir.filePath(QStringLiteral("Caches")); }
    // The shared bank of subject zy under Caches; copyOf gives each user's own copy of that
    // subject under Documents.
    QString installed() const { return BankLocation(caches(), QStringLiteral("zy")).DBPath(); }
    QString copyOf(const QString& user) const
    {
        return BankLocation::accountCopyPath(documents(), user, QStringLiteral("zy"));
    }

    // The files an older release left: the shared bank with three questions
    // answered, starred or noted, and each account's settings naming its subject.
    using Accounts = std::vector<std::pair<const char*, const char*>>;
    void oldLayout(const Accounts& currentByUser)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(installed()).absolutePath()));
        TestBank::Builder bank;
        // Questions 1 to 5 go into group 20 of chapter 2; question 5 is left unmarked here.
        bank.chapter(1, QStringLiteral("基础"))
            .chapter(2, QStringLiteral("阴阳"), 1)
            .group(20, 2, 1);
        for (int id = 1; id <= 5; ++id)
            bank.question(id, 20, QStringLiteral("题%1").arg(id));
        TestBank::write(bank.content, installed());
        std::unique_ptr<SqlConnection> db =
            SqlConnection::open(installed(), TestBank::passphrase());
        ASSERT_TRUE(db);
        // Questions 1 and 2 get a status and an answer and question 4 a star and a note, which
        // gives kProgress a count of 3.
        ASSERT_TRUE(db->executeUpdate(QStringLiteral(
            "update tQue set userStatus = '2', userAnswer = 'B' where queId in (1, 2)")));
        ASSERT_TRUE(db->executeUpdate(
            QStringLiteral("update tQue set userFav = '1', userNote = '记' where queId = 4")));
        // Settings files are dated three days back and then spaced a minute apart, so in the
        // second case bob's file is newer than ann's and bob, the latest to name zy, takes the
        // progress.
        QDateTime written = QDateTime::currentDateTime().addDays(-3);
        for (const auto& [user, current] : currentByUser) {
            DBPathModel settings(QString::fromUtf8(user), documents());
            settings.saveCurrentDBPath(QString::fromUtf8(current));
            QFile file(DBPathModel::settingsFilePath(documents(), QString::fromUtf8(user)));
            // The file is opened so that setFileTime can change its modification time.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            written = written.addSecs(60); // later in the list, signed in later
            ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
        }
    }

    QList<SharedProgressMove::Moved> move()
    {
        return SharedProgressMove::run(documents(), caches(), TestBank::passphrase());
    }

    QTemporaryDir m_dir;
};

TEST_F(SharedProgressMoveTest, TheAccountWhoseSubjectItIsTakesTheProgressAndOthersStartClean)
{
    const struct {
        const char* name;
        Accounts accounts;
        const char* owner; // empty: nobody
    } cases[] = {
        {"one names it", {{"ann", "zy"}, {"bob", "xy"}}, "ann"},
        {"the last signed in of two", {{"ann", "zy"}, {"bob", "zy"}, {"cy", "xy"}}, "bob"},
        {"nobody names it", {{"ann", "xy"}}, ""},
    };
    // Each case rebuilds the temporary folder from nothing, since the previous one left copies and
    // a changed shared bank.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        oldLayout(c.accounts);
        const QList<SharedProgressMove::Moved> moved = move();
        const QString owner = QString::fromUtf8(c.owner);
        for (const auto& [name, current] : c.accounts) {
            const QString user = QString::fromUtf8(name);
            if (user == owner) {
                // The owner's copy holds all three marked questions and the note on question 4.
                EXPECT_EQ(value(copyOf(user), kProgress), u"3") << name;
                EXPECT_EQ(value(copyOf(user), QStringLiteral("select userNote from tQue where "
                                                             "queId = 4")),
                          u"记");
            } else {
                EXPECT_FALSE(QFile::exists(copyOf(user))) << name;
            }
        }
        // With an owner the shared bank drops to 0; with none it keeps its 3, and no move is
        // reported.
        EXPECT_EQ(value(installed(), kProgress), owner.isEmpty() ? u"3" : u"0")
            << "a bank nobody names keeps its progress";
        EXPECT_EQ(moved.size(), owner.isEmpty() ? 0 : 1);
        // A second run over the result must report nothing, so the move does not repeat on every
        // start.
        EXPECT_TRUE(move().isEmpty()) << "a second start finds nothing to move";
    }
}

TEST_F(SharedProgressMoveTest, AMoveCutOffAfterTheCopyIsFinishedWithoutTouchingTheCopy)
{
    // Sets up a move stopped after copying: ann's copy holds the old progress plus a star on
    // question 5, while the shared bank still has its three.
    oldLayout({{"ann", "zy"}});
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copyOf(QStringLiteral("ann"))).absolutePath()));
    ASSERT_TRUE(QFile::copy(installed(),
                            copyOf(QStringLiteral("ann")))); // the copy was made, then the crash
    {
        std::unique_ptr<SqlConnection> db =
            SqlConnection::open(copyOf(QStringLiteral("ann")), TestBank::passphrase());
        ASSERT_TRUE(db && db->executeUpdate(QStringLiteral("update tQue set userFav = '1' where "
                                                           "queId = 5")));
    }
    // The rerun still reports one move and empties the shared bank, and the copy's count of 4
    // shows it was not overwritten with the shared bank's 3.
    ASSERT_EQ(move().size(), 1);
    EXPECT_EQ(value(copyOf(QStringLiteral("ann")), kProgress), u"4") << "the copy is kept as it is";
    EXPECT_EQ(value(installed(), kProgress), u"0");
}

} // namespace
