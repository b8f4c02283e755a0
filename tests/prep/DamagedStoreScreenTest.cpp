// A user whose own store (or settings file) is damaged signs in: the home
// screen says in words what happened and where the old file is, the old file
// is kept as it was, and the exam room works on a fresh store.
#include "prep/screens/MockExamStartViewController.h"
#include "prep/screens/TimedExamViewController.h"
#include "tests/prep/ExamRoomBank.h"
#include "tests/prep/PrepFixture.h"
#include "workspace/AppFolders.h"
#include "workspace/DBPathModel.h"
#include "workspace/DataNotices.h"

#include <QPushButton>

#include <functional>

#include <unistd.h>

namespace {

struct Damage {
    const char* name;
    std::function<void(const QString& store)> apply;
};

void PrintTo(const Damage& damage, std::ostream* out)
{
    *out << damage.name;
}

// A store with a week of work in it, then damaged.
void writeStore(const QString& path)
{
    std::unique_ptr<UserStore> store = UserStore::open(path);
    ASSERT_TRUE(store);
    for (int day = 0; day < 7; ++day)
        ASSERT_TRUE(store->setExamDate(QStringLiteral("s%1").arg(day), QDate(2027, 5, 1)));
}

const Damage kDamages[] = {
    {"junk",
     [](const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         file.write(QByteArray(8192, '\x5a'));
     }},
    {"cut_in_half",
     [](const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.resize(QFileInfo(path).size() / 2));
     }},
    {"a_folder",
     [](const QString& path) {
         QFile::remove(path);
         ASSERT_TRUE(QDir().mkpath(path));
     }},
    {"mode_000", [](const QString& path) { ASSERT_TRUE(QFile::setPermissions(path, {})); }},
};

class DamagedStoreScreenTest : public PrepScreenTest, public ::testing::WithParamInterface<Damage> {
protected:
    void SetUp() override
    {
        if (std::string(GetParam().name) == "mode_000" && ::geteuid() == 0)
            GTEST_SKIP() << "root reads a file of mode 000";
        DataNotices::take();
        PrepScreenTest::SetUp();
    }
    void beforeSignIn(const QString& userName) override
    {
        m_storePath = UserStore::filePath(AppFolders::documents(), userName);
        QDir().mkpath(AppFolders::documents());
        writeStore(m_storePath);
        GetParam().apply(m_storePath);
        QFile file(m_storePath);
        if (file.open(QIODevice::ReadOnly))
            m_damagedBytes = file.readAll();
    }
    BankContent bank() const override { return examRoomBank(QStringLiteral("A")); }

    QString m_storePath;
    QByteArray m_damagedBytes;
};

TEST_P(DamagedStoreScreenTest, TheUserIsToldTheOldStoreIsKeptAndTheExamRoomWorksAfresh)
{
    // "<user>.store.sqlite" is kept as "<user>.store.unreadable-<time>.sqlite".
    const QString pattern =
        QFileInfo(m_storePath).completeBaseName() + QStringLiteral(".unreadable-*.sqlite");
    const QStringList aside =
        QDir(AppFolders::documents())
            .entryList({pattern}, QDir::AllEntries | QDir::System | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1);
    QCoreApplication::processEvents(); // the notice comes once the home screen is in place
    const QString keptAt = QDir(AppFolders::documents()).filePath(aside.first());
    const QString notice = alertMessage();
    EXPECT_TRUE(notice.contains(QStringLiteral("备考记录文件已损坏"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(keptAt))) << "says where it is";
    screenshot(QStringLiteral("prep-damaged-store-notice.png"));
    if (QFileInfo(keptAt).isFile()) {
        QFile kept(keptAt);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), m_damagedBytes) << "kept as it was";
    }
    pressAlertButton(0);
    EXPECT_TRUE(alertMessage().isEmpty());

    // The exam room on the fresh store: a paper is started and kept under way.
    openPrepTab();
    tap(m_home->prepPage()->mockExamButton());
    QCoreApplication::processEvents();
    auto* start = qobject_cast<MockExamStartViewController*>(top());
    ASSERT_TRUE(start);
    for (int wait = 0; wait < 200 && start->paper().isEmpty(); ++wait)
        QTest::qWait(10);
    ASSERT_FALSE(start->paper().isEmpty());
    tap(start->startButton());
    QCoreApplication::processEvents();
    EXPECT_TRUE(qobject_cast<TimedExamViewController*>(top()));
    EXPECT_TRUE(m_store->openPaper(subject()).has_value());
    EXPECT_EQ(m_store.get(), session().store().get());
    EXPECT_TRUE(QFileInfo(m_storePath).isFile()) << "the fresh store took the old one's place";
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedStoreScreenTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             return std::string(info.param.name);
                         });

class DamagedSettingsScreenTest : public PrepScreenTest {
protected:
    void SetUp() override
    {
        DataNotices::take();
        PrepScreenTest::SetUp();
    }
    void beforeSignIn(const QString& userName) override
    {
        m_settingsPath = DBPathModel::settingsFilePath(AppFolders::documents(), userName);
        QDir().mkpath(AppFolders::documents());
        QFile file(m_settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ currentdbpath = zy_zyys; db = { zy_zyys = { catrgory = ");
    }
    QString m_settingsPath;
};

TEST_F(DamagedSettingsScreenTest, TheUserIsToldTheSettingsWereResetAndWhereTheOldFileIs)
{
    const QString base = QFileInfo(m_settingsPath).completeBaseName();
    const QStringList aside =
        QDir(AppFolders::documents()).entryList({base + QStringLiteral(".unreadable-*.plist")});
    ASSERT_EQ(aside.size(), 1);
    QCoreApplication::processEvents(); // the notice comes once the home screen is in place
    const QString notice = alertMessage();
    EXPECT_TRUE(notice.contains(QStringLiteral("设置文件已损坏"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(
        QDir::toNativeSeparators(QDir(AppFolders::documents()).filePath(aside.first()))));
    pressAlertButton(0);
    EXPECT_TRUE(alertMessage().isEmpty());
}

} // namespace
