// Choosing a subject whose bank is not on this device while another
// subject's bank is in use. With the catalogue service, the subject in use
// stays current until the new bank is installed, and never changes under a
// screen that works on it; without the service (the same real service,
// stopped), the screen says that the download needs the network and nothing
// changes. Everything is pressed at points of the window.
#include "catalogue/screens/CategoryViewController.h"
#include "catalogue/screens/ThirdCategoryViewController.h"
#include "platform/AlertView.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "screens/MainViewController.h"
#include "screens/QCategoryViewController.h"
#include "screens/SettingView.h"
#include "server/PublishedCatalogue.h"
#include "shell/AppDelegate.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestBank.h"
#include "tests/support/TestSession.h"
#include "tests/support/WindowPoints.h"
#include "tools/BankArchive.h"
#include "workspace/AppFolders.h"
#include "workspace/Configuration.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kInUse = QStringLiteral("中医执业医师");
const QString kChosen = QStringLiteral("中医助理医师");

class SubjectChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Slow enough that the chosen bank is still on its way while the test looks.
        m_server = std::make_unique<ServerProcess>(
            QStringList{QStringLiteral("--bytes-per-second"), QStringLiteral("4000")});
        ASSERT_TRUE(m_server->isRunning());
        static int run = 0;
        m_dir1 = QStringLiteral("choice%1").arg(++run);
        const QString archive = m_dir.filePath(QStringLiteral("bank.zip"));
        ASSERT_EQ(BankArchive::build(TestBank::small(), archive, Configuration::bankPassphrase()),
                  QString());
        PublishedCatalogue catalogue(m_server->dataFolder());
        for (const auto& [name, dir2] : {std::pair{kInUse, QStringLiteral("zyys")},
                                         std::pair{kChosen, QStringLiteral("zyzl")}})
            ASSERT_EQ(catalogue.publish(archive, {QStringLiteral("中医"), QStringLiteral("全国"),
                                                  QStringLiteral("zhongyi"), name, m_dir1, dir2,
                                                  QStringLiteral("1")}),
                      QString());
        qputenv("ORVANE_CATALOGUE_URL", m_server->url().toUtf8());
        qputenv("ORVANE_REQUEST_TIMEOUT_MS", "3000");

        m_session = testSession(QStringLiteral("chooser%1").arg(run), &m_downloads);
        // The subject in use, its bank in place.
        DBPathModel& settings = m_session->dbModel();
        settings.saveCurrentDBPath(m_dir1 + QStringLiteral("_zyys"));
        settings.saveDBName(kInUse);
        QDir().mkpath(QFileInfo(m_session->installedDBPath()).absolutePath());
        TestBank::write(TestBank::small(), m_session->installedDBPath());

        m_home = new MainViewController(m_session, m_app);
        m_window.setRootViewController(new NavigationController(m_home));
        m_window.show();
        QApplication::setActiveWindow(&m_window);
    }
    void TearDown() override { m_window.dismissModal(); }

    ViewController* top() const { return m_window.rootViewController()->topViewController(); }
    QString current() const { return m_session->dbModel().currentPath().value_or(QString()); }
    QString alertText()
    {
        const QList<AlertView*> alerts = AlertView::visibleAlerts(&m_window);
        return alerts.isEmpty() ? QString()
                                : alerts.last()->title() + u'|' + alerts.last()->message();
    }
    void pressAlertButton()
    {
        const QList<AlertView*> alerts = AlertView::visibleAlerts(&m_window);
        ASSERT_FALSE(alerts.isEmpty());
        ASSERT_TRUE(WindowPoints::click(alerts.last()->button(0)));
    }

    // Opens 选择科目 from the menu and waits for its list.
    CategoryViewController* openSelection()
    {
        EXPECT_TRUE(WindowPoints::click(m_home->settingBtn()));
        TableViewCell* row = m_home->settingView()->settingTableView()->cellAt(0, 0);
        EXPECT_TRUE(QTest::qWaitFor([row] { return bool(WindowPoints::isTopmost(row)); }));
        EXPECT_TRUE(WindowPoints::click(row));
        NavigationController* stack = m_window.presentedViewController();
        auto* professions =
            stack ? qobject_cast<CategoryViewController*>(stack->topViewController()) : nullptr;
        EXPECT_TRUE(professions);
        EXPECT_TRUE(waitUntil(
            [professions] { return professions && !professions->backView()->isVisible(); }));
        return professions;
    }
    // From the professions, the chosen profession's subject at row.
    void chooseSubject(CategoryViewController* professions, int row)
    {
        ASSERT_TRUE(WindowPoints::click(professions->tableView()->cellAt(0, 0)));
        auto* subjects = qobject_cast<ThirdCategoryViewController*>(
            m_window.presentedViewController()->topViewController());
        ASSERT_TRUE(subjects);
        ASSERT_EQ(subjects->thirdSubjList().value(row)->subname, row == 0 ? kInUse : kChosen);
        ASSERT_TRUE(WindowPoints::click(subjects->tableView()->cellAt(0, row)));
    }
    // 习题集 on the home screen's first page.
    void openChapterPractice()
    {
        ASSERT_TRUE(WindowPoints::click(m_home->zhinanBtn()));
        ImageButton* button = m_home->gridButton(HomeFunction::ChapterPractice);
        ASSERT_TRUE(QTest::qWaitFor([button] { return bool(WindowPoints::isTopmost(button)); }));
        ASSERT_TRUE(WindowPoints::click(button));
    }
    QString homeSubjectLine() const
    {
        return m_home->titleLabels()->findChildren<QLabel*>().last()->text();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
    QString m_dir1;
    AppDelegate m_app;
    DownLoadModel m_downloads{AppFolders::caches(), Configuration::bankPassphrase()};
    std::shared_ptr<Session> m_session;
    Window m_window;
    MainViewController* m_home = nullptr;
};

TEST_F(SubjectChoiceTest, TheSubjectInUseStaysUntilTheChosenBankIsInstalled)
{
    const QString inUse = current();
    CategoryViewController* professions = openSelection();
    ASSERT_TRUE(professions);
    chooseSubject(professions, 1);
    ASSERT_TRUE(waitUntil([this] { return !m_window.presentedViewController(); }));
    EXPECT_EQ(alertText(),
              QStringLiteral("提示|正在下载“中医助理医师”的题库，安装好后切换到该科目；"
                             "在这之前仍使用“中医执业医师”"));
    EXPECT_EQ(current(), inUse);
    ASSERT_EQ(m_downloads.downLoadList().size(), 1);
    pressAlertButton();

    // Meanwhile the subject in use works, and keeps its bank under the open list.
    openChapterPractice();
    // The bank may still be opening, under the busy overlay.
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<QCategoryViewController*>(top()); }))
        << "习题集 opens";
    ASSERT_TRUE(waitUntil([this] { return m_downloads.downLoadList().isEmpty(); }, 30000));
    EXPECT_EQ(current(), inUse) << "never switched under a screen working on the bank";

    // Back home, the installed subject becomes current and the home screen says so.
    m_window.rootViewController()->popViewController(false);
    ASSERT_EQ(top(), m_home);
    EXPECT_EQ(current(), m_dir1 + QStringLiteral("_zyzl"));
    EXPECT_EQ(m_session->dbModel().categoryName(), kChosen);
    EXPECT_TRUE(m_session->dbModel().waitingSubject().isEmpty());
    EXPECT_EQ(alertText(), QStringLiteral("提示|“中医助理医师”的题库已安装，已切换到该科目"));
    EXPECT_EQ(homeSubjectLine(), QStringLiteral("当前科目：中医助理医师"));
    EXPECT_TRUE(m_session->hasDB());
}

TEST_F(SubjectChoiceTest, OfflineASubjectNeverDownloadedNeedsTheNetworkAndNothingChanges)
{
    const QString inUse = current();
    ASSERT_TRUE(openSelection()); // the catalogue is kept for later
    m_window.dismissModal();
    m_server->kill();

    CategoryViewController* professions = openSelection();
    ASSERT_TRUE(professions);
    ASSERT_TRUE(professions->showsSavedCatalogue());
    chooseSubject(professions, 1);
    EXPECT_EQ(
        alertText(),
        QStringLiteral("提示|无法连接服务器：“中医助理医师”的题库还没有下载，下载需要连接网络，"
                       "请连网后再选择。当前科目仍是“中医执业医师”"));
    EXPECT_TRUE(m_window.presentedViewController()) << "the list stays to choose another";
    EXPECT_EQ(current(), inUse);
    EXPECT_TRUE(m_downloads.downLoadList().isEmpty()) << "no download that cannot start";
    EXPECT_TRUE(m_session->dbModel().waitingSubject().isEmpty());
    pressAlertButton();

    // The subject whose bank is here is still chosen as ever, offline too.
    auto* subjects = qobject_cast<ThirdCategoryViewController*>(
        m_window.presentedViewController()->topViewController());
    ASSERT_TRUE(subjects);
    ASSERT_TRUE(WindowPoints::click(subjects->tableView()->cellAt(0, 0)));
    ASSERT_TRUE(waitUntil([this] { return !m_window.presentedViewController(); }));
    EXPECT_EQ(current(), inUse);
    EXPECT_TRUE(alertText().isEmpty());
    openChapterPractice();
    EXPECT_TRUE(qobject_cast<QCategoryViewController*>(top())) << "习题集 opens the bank in use";
}

} // namespace
