// A candidate's files are their own: under the usual umask 022, what an
// earlier run left open to other accounts is closed at start, and every
// folder and file made afterwards (settings, store, preferences, a bank's
// folder) is owner-only.
#include "bank/SqlConnection.h"
#include "prep/UserStore.h"
#include "workspace/AppFolders.h"
#include "workspace/DBPathModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The permission bits as ls shows them in octal.
int mode(const QString& path)
{
    // lstat reads a symlink's own bits, not its target's, and the mask keeps the permission,
    // setuid, setgid and sticky bits; -1 means the path could not be read.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                    : -1;
}

class PrivateFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sets umask 022 for the test and keeps the old value for TearDown.
        m_umask = ::umask(022);
        m_home = qEnvironmentVariable(AppFolders::kHomeVariable);
        // Points the app's home at the temporary folder, so every path AppFolders gives falls
        // inside it.
        qputenv(AppFolders::kHomeVariable, m_dir.path().toUtf8());
    }
    void TearDown() override
    {
        ::umask(m_umask);
        // Puts back the value saved in SetUp; m_dir then removes the whole temporary tree when the
        // fixture is destroyed.
        qputenv(AppFolders::kHomeVariable, m_home.toUtf8());
    }
    void writeFile(const QString& path)
    {
        // Under umask 022, folders made here get 0755 and the file 0644, which is what the test
        // asserts before makePrivate.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    QTemporaryDir m_dir;
    mode_t m_umask = 022;
    QString m_home;
};

TEST_F(PrivateFilesTest, UnderUmask022EverythingTheAppKeepsIsOwnerOnly)
{
    // What an earlier run left at 0755 and 0644.
    const QString oldSettings = QDir(AppFolders::documents()).filePath(QStringLiteral("li.plist"));
    const QString oldBank =
        QDir(AppFolders::caches()).filePath(QStringLiteral("zy_zyys/MedicalDB/MedicalDB.db"));
    writeFile(oldSettings);
    writeFile(oldBank);
    writeFile(AppFolders::preferencesFile());
    // A link in the documents folder to a system file; its target's mode is noted, to show
    // makePrivate does not change modes through a link.
    QFile::link(QStringLiteral("/etc/hostname"),
                QDir(AppFolders::documents()).filePath(QStringLiteral("link")));
    ASSERT_EQ(mode(oldSettings), 0644);
    ASSERT_EQ(mode(AppFolders::documents()), 0755);
    const int hostname = mode(QStringLiteral("/etc/hostname"));

    AppFolders::makePrivate();

    // Every folder on the way counts, the temporary root included.
    for (const QString& folder : {m_dir.path(), AppFolders::documents(), AppFolders::caches(),
                                  QFileInfo(oldBank).absolutePath(),
                                  QFileInfo(AppFolders::preferencesFile()).absolutePath()})
        EXPECT_EQ(mode(folder), 0700) << folder.toStdString();
    for (const QString& file : {oldSettings, oldBank, AppFolders::preferencesFile()})
        EXPECT_EQ(mode(file), 0600) << file.toStdString();
    EXPECT_EQ(mode(QStringLiteral("/etc/hostname")), hostname) << "a link is not followed";

    // Made from now on, whatever the umask said.
    DBPathModel settings(QStringLiteral("wang"), AppFolders::documents());
    settings.saveCurrentDBPath(QStringLiteral("zy_zyys"));
    const QString store = UserStore::filePath(AppFolders::documents(), QStringLiteral("wang"));
    {
        std::unique_ptr<UserStore> opened = UserStore::open(store);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(opened->setExamDate(QStringLiteral("zy_zyys"), QDate(2027, 5, 1)));
    }
    QSettings preferences(AppFolders::preferencesFile(), QSettings::IniFormat);
    preferences.setValue(QStringLiteral("user_name"), QStringLiteral("wang"));
    preferences.sync();
    const QString newBank =
        QDir(AppFolders::caches()).filePath(QStringLiteral("xy_xyys/MedicalDB"));
    ASSERT_TRUE(QDir().mkpath(newBank));
    {
        std::unique_ptr<SqlConnection> db =
            SqlConnection::open(QDir(newBank).filePath(QStringLiteral("MedicalDB.db")), "key");
        ASSERT_TRUE(db && db->executeUpdate(QStringLiteral("create table tQue (x)")));
    }

    EXPECT_EQ(mode(settings.filePath()), 0600);
    EXPECT_EQ(mode(store), 0600);
    EXPECT_EQ(mode(AppFolders::preferencesFile()), 0600);
    // Both the new bank folder and the folder above it must be 0700.
    EXPECT_EQ(mode(newBank), 0700);
    EXPECT_EQ(mode(QFileInfo(newBank).absolutePath()), 0700);
    EXPECT_EQ(mode(QDir(newBank).filePath(QStringLiteral("MedicalDB.db"))), 0600);
}

} // namespace
