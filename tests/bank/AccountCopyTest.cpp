// An account's own copy of an installed bank: made clean, made again with
// the account's progress when the installed bank is replaced, and never lost.
#include "bank/AccountCopy.h"
#include "bank/DatabaseManager.h"
#include "bank/SqlConnection.h"
#include "tests/support/TestBank.h"
#include "workspace/DataNotices.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the first column of the first row, or "<unreadable>" when the file cannot be opened with
// the test passphrase, the query fails or it returns no row.
QString value(const QString& path, const QString& sql)
{
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, TestBank::passphrase());
    std::optional<ResultSet> rows = db ? db->executeQuery(sql) : std::nullopt;
    return rows && rows->next() ? rows->stringForColumnIndex(0) : QStringLiteral("<unreadable>");
}

void run(const QString& path, const QString& sql)
{
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, TestBank::passphrase());
    ASSERT_TRUE(db && db->executeUpdate(sql)) << qPrintable(sql);
}

// SHA-256 of the whole file, or an empty array when it cannot be opened. Equal digests show that a
// file was not touched.
QByteArray digest(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

// One entry per question with any progress column set, as id:status:answer:fav:note with nulls
// shown as empty, in numeric id order and joined by spaces. For example, question 1 with status 2
// and answer B gives "1:2:B::".
const QString kProgress = QStringLiteral(
    "select group_concat(queId || ':' || ifnull(userStatus, '') || ':' || ifnull(userAnswer, '') "
    "|| ':' || ifnull(userFav, '') || ':' || ifnull(userNote, ''), ' ') from (select * from tQue "
    "where userStatus is not null or userAnswer is not null or userFav is not null or userNote is "
    "not null order by cast(queId as integer))");

// A chapter 基础 with a sub-chapter 阴阳 under it, one group in the sub-chapter, and one question per
// id in that group.
BankContent questions(const QList<int>& ids)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础")).chapter(2, QStringLiteral("阴阳"), 1).group(20, 2, 1);
    for (const int id : ids)
        bank.question(id, 20, QStringLiteral("题%1").arg(id));
    return bank.content;
}

class AccountCopyTest : public ::testing::TestWithParam<TestBank::Flavour> {
protected:
    void SetUp() override
    {
        // The installed bank sits under Caches and the account's copy under that account's
        // Documents folder. Only the installed bank's folder is created here; making the copy's
        // folder is left to the code under test.
        m_installed = m_dir.filePath(QStringLiteral("Caches/zy/MedicalDB/MedicalDB.db"));
        m_copy = m_dir.filePath(QStringLiteral("Documents/Banks/ann/zy/MedicalDB.db"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_installed).absolutePath()));
    }

    // A new installed bank replaces the old one, as an installation does.
    void install(const QList<int>& ids)
    {
        // The new bank is written to a side file and renamed over the old one, so the installed
        // path always names a whole bank. Any leftover side file from an earlier install is
        // removed first.
        const QString next = m_dir.filePath(QStringLiteral("next.db"));
        QFile::remove(next);
        TestBank::write(questions(ids), next, GetParam().layout);
        QFile::remove(m_installed);
        ASSERT_TRUE(QFile::rename(next, m_installed));
    }

    Result<> refresh() { return AccountCopy::refresh(m_installed, m_copy, TestBank::passphrase()); }

    QTemporaryDir m_dir;
    QString m_installed;
    QString m_copy;
};

TEST_P(AccountCopyTest, ACopyStartsCleanAndTheInstalledBankIsLeftAlone)
{
    install({1, 2, 3});
    // Progress written into the installed bank itself, to show that a fresh copy does not take it
    // over.
    run(m_installed, QStringLiteral("update tQue set userStatus = '2', userAnswer = 'B', userFav = "
                                    "'1', userNote = '记' where cast(queId as integer) = 2"));
    const QByteArray installed = digest(m_installed);
    // With no copy yet, the copy is not current.
    EXPECT_FALSE(AccountCopy::isCurrent(m_installed, m_copy));

    ASSERT_TRUE(refresh().ok());
    EXPECT_EQ(value(m_copy, QStringLiteral("select count(*) from tQue")), u"3");
    EXPECT_EQ(value(m_copy, kProgress), QString()) << "none of another account's progress";
    EXPECT_EQ(digest(m_installed), installed);
    EXPECT_TRUE(AccountCopy::isCurrent(m_installed, m_copy));
    // Nothing carried: sync is to read the account's progress back.
    EXPECT_TRUE(QFileInfo::exists(AccountCopy::madeAfreshMarker(m_copy)));
}

TEST_P(AccountCopyTest, ANewInstalledBankCarriesTheAccountsProgressByQuestion)
{
    install({1, 2, 3});
    ASSERT_TRUE(refresh().ok());
    // Progress on questions 1, 2 and 3, before the installed bank changes under the copy.
    run(m_copy,
        QStringLiteral(
            "update tQue set userStatus = '2', userAnswer = 'B' where cast(queId as integer) = 1"));
    run(m_copy,
        QStringLiteral(
            "update tQue set userFav = '1', userNote = '要点' where cast(queId as integer) = 3"));
    run(m_copy,
        QStringLiteral("update tQue set userStatus = '1' where cast(queId as integer) = 2"));

    install({1, 3, 4}); // the next version drops question 2 and adds question 4
    EXPECT_FALSE(AccountCopy::isCurrent(m_installed, m_copy));
    ASSERT_TRUE(refresh().ok());
    EXPECT_EQ(value(m_copy, QStringLiteral("select group_concat(queId) from (select queId from "
                                           "tQue order by cast(queId as integer))")),
              u"1,3,4");
    // Question 2's status went with the question, and question 4 arrives with none, leaving 1 and
    // 3 as they were.
    EXPECT_EQ(value(m_copy, kProgress), u"1:2:B:: 3:::1:要点");
    EXPECT_TRUE(AccountCopy::isCurrent(m_installed, m_copy));
    // Carried: nothing to read back.
    ASSERT_TRUE(QFile::remove(AccountCopy::madeAfreshMarker(m_copy)));
    install({1, 3});
    ASSERT_TRUE(refresh().ok());
    EXPECT_FALSE(QFileInfo::exists(AccountCopy::madeAfreshMarker(m_copy)));
}

TEST_P(AccountCopyTest, ACopyThatCannotBeReadIsKeptAsideAndTheUserIsTold)
{
    install({1, 2});
    ASSERT_TRUE(QDir().mkpath(QFileInfo(m_copy).absolutePath()));
    QFile junk(m_copy);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes that are not a bank stand where the account's copy should be.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // Clears earlier notices so that only this refresh's notice is counted.
    DataNotices::take();

    ASSERT_TRUE(refresh().ok());
    EXPECT_TRUE(QFileInfo::exists(AccountCopy::madeAfreshMarker(m_copy)));
    EXPECT_EQ(value(m_copy, QStringLiteral("select count(*) from tQue")), u"2");
    const QStringList aside = QDir(QFileInfo(m_copy).absolutePath())
                                  .entryList({QStringLiteral("MedicalDB.db.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    // The file set aside is the unreadable copy itself, still 4096 bytes.
    EXPECT_EQ(QFileInfo(QFileInfo(m_copy).absoluteDir().filePath(aside.first())).size(), 4096);
    const QStringList notices = DataNotices::take();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(aside.first()));
}

TEST_P(AccountCopyTest, AFailedRefreshLeavesTheCopyAsItWas)
{
    install({1, 2});
    ASSERT_TRUE(refresh().ok());
    run(m_copy,
        QStringLiteral("update tQue set userStatus = '2' where cast(queId as integer) = 1"));
    const QByteArray before = digest(m_copy);

    // After a good copy with progress exists, the installed bank is overwritten with 8192 bytes
    // that cannot be read.
    QFile damaged(m_installed); // a later installed bank that cannot be read
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(QByteArray(8192, 'y'));
    damaged.close();
    EXPECT_FALSE(AccountCopy::isCurrent(m_installed, m_copy));
    const Result<> refreshed = refresh();
    EXPECT_FALSE(refreshed.ok());
    EXPECT_FALSE(refreshed.message().isEmpty());
    // A refresh that fails keeps the old copy byte for byte and leaves no .incoming side file.
    EXPECT_EQ(digest(m_copy), before);
    EXPECT_FALSE(QFile::exists(m_copy + QStringLiteral(".incoming")));
}

TEST_P(AccountCopyTest, TheManagerOpensTheAccountsCopyAndWritesOnlyThere)
{
    install({1, 2, 3});
    // The manager is given the copy's path to open and, as its copy source, the installed bank.
    DatabaseManager manager([this] { return m_copy; }, TestBank::passphrase());
    manager.setCopySource([this] { return m_installed; });
    const QByteArray installed = digest(m_installed);
    ASSERT_TRUE(manager.openDataBase().ok());
    bool written = false;
    manager.databaseQueue()->runWithConnection([&](SqlConnection& db) {
        written = db.executeUpdate(
            QStringLiteral("update tQue set userFav = '1' where cast(queId as integer) = 3"));
    });
    manager.closeDataBase();
    EXPECT_TRUE(written);
    EXPECT_EQ(value(m_copy, kProgress), u"3:::1:");
    // The write went to the copy only: the installed bank's digest is unchanged.
    EXPECT_EQ(digest(m_installed), installed);

    install({3, 5}); // replaced while the account is away
    // Opening again after the installed bank changed refreshes the copy, so it holds the new two
    // questions while question 3's favourite is carried over.
    ASSERT_TRUE(manager.openDataBase().ok());
    int questions = 0;
    manager.databaseQueue()->runWithConnection([&](SqlConnection& db) {
        std::optional<ResultSet> rows =
            db.executeQuery(QStringLiteral("select count(*) from tQue"));
        questions = rows && rows->next() ? int(rows->integerForColumnIndex(0)) : -1;
    });
    manager.closeDataBase();
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(value(m_copy, kProgress), u"3:::1:");
}

INSTANTIATE_TEST_SUITE_P(Flavours, AccountCopyTest, ::testing::ValuesIn(TestBank::flavours()),
                         TestBank::flavourName);

} // namespace
