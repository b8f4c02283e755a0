#include "catalogue/BankInstaller.h"
#include "bank/SqlConnection.h"
#include "tests/support/TestBank.h"
#include "tools/BankArchive.h"
#include "tools/ZipWriter.h"
#include "workspace/Configuration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using BankInstaller::Outcome;
using BankInstaller::Step;

const char* stepName(Step step)
{
    switch (step) {
    case Step::Unpacked: return "unpacked";
    case Step::Checked: return "checked";
    case Step::ProgressCarried: return "progress_carried";
    case Step::Marked: return "marked";
    case Step::OldMovedAside: return "old_moved_aside";
    case Step::NewInPlace: return "new_in_place";
    case Step::Cleaned: return "cleaned";
    }
    return "?";
}

// A subject folder with version 1 of a bank installed, a note and a favourite
// written into it, as months of practice leave them.
class BankInstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = m_dir.filePath(QStringLiteral("zy_zyys"));
        QDir().mkpath(m_folder);
        placeArchive(TestBank::small());
        ASSERT_EQ(BankInstaller::install(m_folder, QStringLiteral("1"), TestBank::passphrase()),
                  Outcome::Installed);
        ASSERT_TRUE(run(QStringLiteral(
            "update tQue set userNote = '三个月的笔记', userFav = '1', userStatus = '2' "
            "where queId = '101'")));
        QDir().mkpath(QDir(m_folder).filePath(QStringLiteral("MedicalDB/images")));
        QFile picture(image());
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    }
    void TearDown() override { BankInstaller::setStepHook({}); }

    QString image() const
    {
        return QDir(m_folder).filePath(QStringLiteral("MedicalDB/images/user.png"));
    }
    QString database() const
    {
        return QDir(m_folder).filePath(QStringLiteral("MedicalDB/MedicalDB.db"));
    }
    QString archive() const { return QDir(m_folder).filePath(QStringLiteral("MedicalDB.zip")); }

    void placeArchive(const BankContent& content)
    {
        QFile::remove(archive());
        ASSERT_EQ(BankArchive::build(content, archive(), TestBank::passphrase()), QString());
    }
    void placeJunkArchive(const QList<std::pair<QString, QByteArray>>& entries)
    {
        QFile::remove(archive());
        ZipWriter zip(archive());
        for (const auto& [name, data] : entries)
            ASSERT_TRUE(zip.addData(name, data));
        ASSERT_TRUE(zip.close());
    }
    bool run(const QString& sql)
    {
        std::unique_ptr<SqlConnection> db = SqlConnection::open(database(), TestBank::passphrase());
        return db && db->executeUpdate(sql);
    }
    QString note() const
    {
        std::unique_ptr<SqlConnection> db = SqlConnection::open(database(), TestBank::passphrase());
        std::optional<ResultSet> rows =
            db ? db->executeQuery(QStringLiteral("select userNote from tQue where queId = '101'"))
               : std::nullopt;
        return rows && rows->next() ? rows->stringForColumnIndex(0) : QStringLiteral("<no bank>");
    }
    // The installed bank and the user's work in it, as they were.
    void expectUntouched(const char* what)
    {
        EXPECT_EQ(note(), QStringLiteral("三个月的笔记")) << what;
        EXPECT_TRUE(QFileInfo::exists(image())) << what;
        EXPECT_EQ(BankInstaller::installedVersion(m_folder), u"1") << what;
        EXPECT_FALSE(
            QFileInfo::exists(QDir(m_folder).filePath(QStringLiteral("MedicalDB.incoming"))))
            << what;
    }

    QTemporaryDir m_dir;
    QString m_folder;
};

TEST_F(BankInstallerTest, ANewVersionKeepsTheUsersProgress)
{
    placeArchive(TestBank::small());
    EXPECT_EQ(BankInstaller::install(m_folder, QStringLiteral("2"), TestBank::passphrase()),
              Outcome::Installed);
    EXPECT_EQ(note(), QStringLiteral("三个月的笔记"));
    EXPECT_EQ(BankInstaller::installedVersion(m_folder), u"2");
    EXPECT_FALSE(QFileInfo::exists(archive()));
    EXPECT_EQ(QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("MedicalDB")});
}

struct BadArchive {
    const char* name;
    QList<std::pair<QString, QByteArray>> entries;
    Outcome outcome;
};

void PrintTo(const BadArchive& c, std::ostream* out)
{
    *out << c.name;
}

class BadArchiveTest : public BankInstallerTest,
                       public ::testing::WithParamInterface<BadArchive> {};

TEST_P(BadArchiveTest, LeavesTheInstalledBankAsItWas)
{
    placeJunkArchive(GetParam().entries);
    EXPECT_EQ(BankInstaller::install(m_folder, QStringLiteral("2"), TestBank::passphrase()),
              GetParam().outcome);
    expectUntouched(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadArchiveTest,
    ::testing::Values(
        BadArchive{"text_named_like_a_bank",
                   {{QStringLiteral("MedicalDB.db"), QByteArray(220, 't')}},
                   Outcome::BadDatabase},
        BadArchive{"no_database", {{QStringLiteral("readme.txt"), "hello"}}, Outcome::NoDatabase},
        BadArchive{"empty_database",
                   {{QStringLiteral("MedicalDB.db"), QByteArray()}},
                   Outcome::BadDatabase},
        BadArchive{"a_bomb",
                   {{QStringLiteral("MedicalDB.db"), QByteArray(64 << 20, '\0')}},
                   Outcome::OverLimit}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BankInstallerTest, ABankWithoutTheLoadersTablesIsRefused)
{
    const QString plain = m_dir.filePath(QStringLiteral("other.db"));
    {
        std::unique_ptr<SqlConnection> db = SqlConnection::open(plain, TestBank::passphrase());
        ASSERT_TRUE(db && db->executeUpdate(QStringLiteral("create table tQue (queId)")));
    }
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    placeJunkArchive({{QStringLiteral("MedicalDB.db"), file.readAll()}});
    EXPECT_EQ(BankInstaller::install(m_folder, QStringLiteral("2"), TestBank::passphrase()),
              Outcome::BadDatabase);
    expectUntouched("tables missing");
}

TEST_F(BankInstallerTest, ArchivesBeyondTheLimitsAreRefusedWhole)
{
    QList<std::pair<QString, QByteArray>> many;
    for (int i = 0; i < 30; ++i)
        many.append({QStringLiteral("images/%1.png").arg(i), QByteArray(100, 'p')});
    placeJunkArchive(many);
    ExtractionLimits fewEntries;
    fewEntries.maxEntries = 20;
    EXPECT_EQ(
        BankInstaller::install(m_folder, QStringLiteral("2"), TestBank::passphrase(), fewEntries),
        Outcome::OverLimit);
    expectUntouched("too many entries");

    placeArchive(TestBank::small());
    ExtractionLimits small;
    small.maxTotalBytes = 1000;
    EXPECT_EQ(BankInstaller::install(m_folder, QStringLiteral("2"), TestBank::passphrase(), small),
              Outcome::OverLimit);
    expectUntouched("too many bytes");
}

TEST_F(BankInstallerTest, AnArchiveWhoseEntriesCannotBeWrittenStaysForAnotherTry)
{
    // "images" is a file, so "images/a.png" cannot be written beneath it.
    placeJunkArchive({{QStringLiteral("images"), "x"}, {QStringLiteral("images/a.png"), "png"}});
    EXPECT_EQ(BankInstaller::install(m_folder, QStringLiteral("2"), TestBank::passphrase()),
              Outcome::Incomplete);
    EXPECT_TRUE(QFileInfo::exists(archive())) << "checked before it is deleted";
    expectUntouched("entries failed");
}

TEST_F(BankInstallerTest, ProgressThatCannotBeCarriedKeepsTheOldBank)
{
    placeArchive(TestBank::small());
    ASSERT_EQ(BankInstaller::prepare(m_folder, TestBank::passphrase()), Outcome::Installed);
    // The new bank lost its question table after the check: the copy fails.
    std::unique_ptr<SqlConnection> staged = SqlConnection::open(
        QDir(m_folder).filePath(QStringLiteral("MedicalDB.incoming/MedicalDB.db")),
        TestBank::passphrase());
    ASSERT_TRUE(staged && staged->executeUpdate(QStringLiteral("drop table tQue")));
    staged.reset();
    EXPECT_EQ(BankInstaller::commit(m_folder, QStringLiteral("2"), TestBank::passphrase()),
              Outcome::ProgressNotCarried);
    expectUntouched("progress not carried");
}

// A bank file that can no longer be read holds no progress to carry: the new
// bank is installed all the same, and the damaged file is kept aside.
TEST_F(BankInstallerTest, AnUnreadableBankIsReplacedAndKeptAside)
{
    QFile damaged(database());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray junk(4096, 'x');
    damaged.write(junk);
    damaged.close();

    placeArchive(TestBank::small());
    EXPECT_EQ(BankInstaller::install(m_folder, QStringLiteral("2"), TestBank::passphrase()),
              Outcome::Installed);
    EXPECT_EQ(BankInstaller::installedVersion(m_folder), u"2");
    EXPECT_EQ(note(), QString()) << "the new bank is in place and readable";

    const QStringList aside = QDir(m_folder).entryList({QStringLiteral("MedicalDB.unreadable-*")},
                                                       QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(m_folder).filePath(aside.first() + QStringLiteral("/MedicalDB.db")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), junk) << "the damaged file is never deleted";
}

// What a transfer broken off by the end of the process had unpacked, empty or
// not, is cleared at the next start; the installed bank stays.
TEST_F(BankInstallerTest, TheNextStartClearsWhatABrokenTransferUnpacked)
{
    const QDir subject(m_folder);
    ASSERT_TRUE(subject.mkpath(QStringLiteral("MedicalDB.streaming")));
    const QString other = m_dir.filePath(QStringLiteral("xy_xyys/MedicalDB.streaming"));
    ASSERT_TRUE(QDir().mkpath(other));
    QFile part(QDir(other).filePath(QStringLiteral("MedicalDB.db")));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write("half a bank");
    part.close();

    BankInstaller::recoverAll(m_dir.path());
    EXPECT_FALSE(QFileInfo::exists(subject.filePath(QStringLiteral("MedicalDB.streaming"))));
    EXPECT_FALSE(QFileInfo::exists(other));
    expectUntouched("recovered at start-up");
}

class InterruptedInstallTest : public BankInstallerTest,
                               public ::testing::WithParamInterface<Step> {};

// The process dies right after a step; at the next start the folder is
// mended, the user's work is in whichever bank is installed, and the next
// installation goes through.
TEST_P(InterruptedInstallTest, TheNextStartKeepsTheProgressAndInstallsAgain)
{
    const Step stop = GetParam();
    placeArchive(TestBank::small());
    BankInstaller::setStepHook([stop](Step step) { return step != stop; });
    const Outcome outcome =
        BankInstaller::install(m_folder, QStringLiteral("2"), TestBank::passphrase());
    EXPECT_EQ(outcome, Outcome::Interrupted);
    BankInstaller::setStepHook({});

    BankInstaller::recoverAll(m_dir.path());
    EXPECT_EQ(note(), QStringLiteral("三个月的笔记")) << "stopped after " << stepName(stop);
    EXPECT_TRUE(QFileInfo::exists(database())) << "stopped after " << stepName(stop);
    EXPECT_FALSE(QFileInfo::exists(QDir(m_folder).filePath(QStringLiteral("MedicalDB.old"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(m_folder).filePath(QStringLiteral("MedicalDB.incoming"))));
    const QString version = BankInstaller::installedVersion(m_folder);
    EXPECT_TRUE(version == u"1" || version == u"2") << "stopped after " << stepName(stop);

    placeArchive(TestBank::small());
    EXPECT_EQ(BankInstaller::install(m_folder, QStringLiteral("3"), TestBank::passphrase()),
              Outcome::Installed);
    EXPECT_EQ(note(), QStringLiteral("三个月的笔记")) << "stopped after " << stepName(stop);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, InterruptedInstallTest,
                         ::testing::Values(Step::Unpacked, Step::Checked, Step::ProgressCarried,
                                           Step::Marked, Step::OldMovedAside, Step::NewInPlace,
                                           Step::Cleaned),
                         [](const auto& info) { return std::string(stepName(info.param)); });

} // namespace
