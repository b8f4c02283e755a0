/*
 * Drives the catalogue screens through the real window against a server that sends archives at
 * 15000 bytes per second. SetUp publishes one demo archive as three subjects under two professions
 * and points the app at the server through ORVANE_CATALOGUE_URL. It then builds a test session
 * sharing m_downloads and puts the home screen in a navigation stack. openMenuRow() and
 * openSelection() reach the selection stack through the home screen's settings menu. Tests click
 * through it with WindowPoints, save screenshots and check the download list and the downloads
 * screen. A final standalone test checks how a downloads row is reused across entries.
 */
#include "catalogue/screens/CategoryViewController.h"
#include "catalogue/screens/DownLoadManagerCell.h"
#include "catalogue/screens/DownLoadManagerViewController.h"
#include "catalogue/screens/ThirdCategoryViewController.h"
#include "platform/AlertView.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "screens/MainViewController.h"
#include "server/PublishedCatalogue.h"
#include "shell/AppDelegate.h"
#include "shell/Theme.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSession.h"
#include "tests/support/WindowPoints.h"
#include "tools/BankArchive.h"
#include "tools/BankSource.h"
#include "workspace/AppFolders.h"
#include "workspace/Configuration.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The home screen's entries, the selection stack and the downloads screen
// against a real catalogue service that sends archives slowly.
class SelectionScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Throttled so a download is still running while the downloads screen is inspected.
        m_server = std::make_unique<ServerProcess>(
            QStringList{QStringLiteral("--bytes-per-second"), QStringLiteral("15000")});
        ASSERT_TRUE(m_server->isRunning());
        const BankSource::ReadResult source = BankSource::read(QStringLiteral(ORVANE_DEMO_BANK));
        ASSERT_TRUE(source.content);
        const QString archive = m_dir.filePath(QStringLiteral("demo.zip"));
        ASSERT_EQ(BankArchive::build(*source.content, archive, Configuration::bankPassphrase()),
                  QString());
        PublishedCatalogue catalogue(m_server->dataFolder());
        // Every subject gets the same archive, version "1" and the prefix "demo", so the zyys
        // subject installs into demo_zyys.
        const auto publish = [&](const char* profession, const char* icon, const char* name,
                                 const char* dir2) {
            ASSERT_EQ(catalogue.publish(archive, {QString::fromUtf8(profession),
                                                  QStringLiteral("全国"), QString::fromLatin1(icon),
                                                  QString::fromUtf8(name), QStringLiteral("demo"),
                                                  QString::fromLatin1(dir2), QStringLiteral("1")}),
                      QString());
        };
        publish("中医", "zhongyi", "中医执业医师", "zyys");
        publish("中医", "zhongyi", "中医执业助理医师", "zyzl");
        publish("中西医结合", "zhongxiyi", "中西医结合执业医师", "zxyys");
        // Set before the session and home screen are made.
        qputenv("ORVANE_CATALOGUE_URL", m_server->url().toUtf8());

        // m_downloads is declared before m_session, so the download model outlives the session
        // given its address.
        m_session = testSession(QStringLiteral("viewer"), &m_downloads);
        m_home = new MainViewController(m_session, m_app);
        m_window.setRootViewController(new NavigationController(m_home));
        m_window.show();
        QApplication::setActiveWindow(&m_window);
    }

    template <typename Screen> Screen* presentedTop() const
    {
        // Returns null when nothing is presented or the top screen is of another type.
        NavigationController* stack = m_window.presentedViewController();
        return stack ? qobject_cast<Screen*>(stack->topViewController()) : nullptr;
    }

    void saveScreenshot(const QString& name) { Screenshot::save(&m_window, name); }

    // The settings menu on the home screen's second page, row by row.
    void openMenuRow(int row)
    {
        ASSERT_TRUE(WindowPoints::click(m_home->settingBtn()));
        TableViewCell* cell = m_home->settingView()->settingTableView()->cellAt(0, row);
        ASSERT_TRUE(cell);
        // The pager slides to the menu first.
        ASSERT_TRUE(QTest::qWaitFor([cell] { return bool(WindowPoints::isTopmost(cell)); }));
        ASSERT_TRUE(WindowPoints::click(cell));
    }

    CategoryViewController* openSelection()
    {
        // The test still goes on when this fails, so callers check the returned pointer.
        openMenuRow(0); // 选择科目
        CategoryViewController* professions = presentedTop<CategoryViewController>();
        EXPECT_TRUE(professions);
        // Waits for a second row in the first section, which shows the catalogue has loaded into
        // the table.
        EXPECT_TRUE(
            waitUntil([&] { return professions && professions->tableView()->cellAt(0, 1); }));
        return professions;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
    AppDelegate m_app;
    // Uses the app's caches folder from AppFolders, not m_dir.
    DownLoadModel m_downloads{AppFolders::caches(), Configuration::bankPassphrase()};
    std::shared_ptr<Session> m_session;
    Window m_window;
    MainViewController* m_home = nullptr;
};

// At night the catalogue's pages and rows are dark and their names light.
TEST_F(SelectionScreensTest, AtNightTheCatalogueIsDark)
{
    // A separate AppDelegate switches night mode. It is switched back at the end so other tests
    // start in day mode.
    AppDelegate app;
    app.setIsNightOn(true);
    CategoryViewController* professions = openSelection();
    ASSERT_TRUE(professions);
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("night-subject-professions.png"));
    ASSERT_TRUE(WindowPoints::click(professions->tableView()->cellAt(0, 0)));
    auto* subjects = presentedTop<ThirdCategoryViewController>();
    ASSERT_TRUE(subjects);
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("night-subject-list.png"));
    TableViewCell* row = subjects->tableView()->cellAt(0, 0);
    ASSERT_TRUE(row);
    const QImage shown = m_window.grab().toImage();
    // A pixel just inside the row's corner shows the row's own background colour.
    EXPECT_EQ(shown.pixelColor(row->mapTo(&m_window, QPoint(2, 2))), Theme::night().background);
    const QLabel* name = nullptr;
    for (const QLabel* label : row->findChildren<QLabel*>()) {
        if (label->text() == u"中医执业医师")
            name = label;
    }
    ASSERT_TRUE(name);
    EXPECT_EQ(name->palette().color(QPalette::WindowText), Theme::night().primaryText);
    app.setIsNightOn(false);
}

TEST_F(SelectionScreensTest, ChoosingASubjectStartsItsDownloadWhichTheDownloadsScreenFollows)
{
    CategoryViewController* professions = openSelection();
    ASSERT_TRUE(professions);
    EXPECT_EQ(professions->title(), QStringLiteral("科目选择"));
    // Three subjects under two professions give two rows; the raw catalogue still lists the second
    // profession.
    ASSERT_EQ(professions->subjectList().size(), 2);
    EXPECT_TRUE(m_session->dbModel()
                    .ksDic()
                    .value(QStringLiteral("jsonString"))
                    .toString()
                    .contains(QStringLiteral("中西医结合")));
    saveScreenshot(QStringLiteral("subject-professions.png"));
    EXPECT_TRUE(WindowPoints::everyControlReachable(&m_window));

    ASSERT_TRUE(WindowPoints::click(professions->tableView()->cellAt(0, 0)));
    auto* subjects = presentedTop<ThirdCategoryViewController>();
    ASSERT_TRUE(subjects);
    EXPECT_EQ(subjects->title(), QStringLiteral("中医"));
    ASSERT_EQ(subjects->thirdSubjList().size(), 2);
    // The subject's image type is the icon its profession was published with.
    EXPECT_EQ(subjects->thirdSubjList().first()->imgType, u"zhongyi") << "the profession's icon";
    saveScreenshot(QStringLiteral("subject-list.png"));
    EXPECT_TRUE(WindowPoints::everyControlReachable(&m_window));

    ASSERT_TRUE(WindowPoints::click(subjects->tableView()->cellAt(0, 0)));
    // Choosing a subject closes the whole presented stack and queues its download.
    EXPECT_TRUE(waitUntil([&] { return m_window.presentedViewController() == nullptr; }));
    EXPECT_EQ(m_session->dbModel().currentPath(), QStringLiteral("demo_zyys"));
    ASSERT_EQ(m_downloads.downLoadList().size(), 1);

    openMenuRow(5); // 正在下载
    // The downloads screen is pushed on the root stack, not presented, so it is read from there.
    auto* downloads = qobject_cast<DownLoadManagerViewController*>(
        m_window.rootViewController()->topViewController());
    ASSERT_TRUE(downloads);
    EXPECT_EQ(downloads->title(), QStringLiteral("正在下载"));
    auto* row = static_cast<DownLoadManagerCell*>(downloads->tableView()->cellAt(0, 0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("中医执业医师"));
    // The byte label shows "received/total" before any progress arrives and still ends in "MB"
    // once bytes arrive.
    EXPECT_TRUE(row->byetsLbl()->text().contains(QStringLiteral("MB/"))) << "shown at once";
    ASSERT_TRUE(waitUntil([&] { return row->progress() > 0; }));
    EXPECT_TRUE(row->byetsLbl()->text().endsWith(QStringLiteral("MB")));
    saveScreenshot(QStringLiteral("downloads.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_home->view()->isHidden(); })) << "pushed over";
    EXPECT_TRUE(WindowPoints::everyControlReachable(&m_window));

    // The full transfer at 15000 bytes per second needs the longer timeout.
    ASSERT_TRUE(waitUntil([this] { return m_downloads.downLoadList().isEmpty(); }, 30000));
    row = static_cast<DownLoadManagerCell*>(downloads->tableView()->cellAt(0, 0));
    // A finished download stays on screen briefly with its installed text and no retry button
    // before its row is removed.
    ASSERT_TRUE(row) << "a finished download says so first";
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("中医执业医师"));
    EXPECT_EQ(row->byetsLbl()->text(), QStringLiteral("下载完成，已安装"));
    EXPECT_FALSE(row->retryBtn()->isVisible());
    saveScreenshot(QStringLiteral("downloads-installed.png"));
    EXPECT_TRUE(waitUntil([downloads] { return !downloads->tableView()->cellAt(0, 0); }))
        << "then it leaves the screen";
    EXPECT_TRUE(m_session->hasDB());
}

TEST_F(SelectionScreensTest, ChoosingASubjectThatIsDownloadingSaysSoOnTheWindow)
{
    // The same catalogue from a service slow enough that the first download
    // is still under way when the subject is chosen again.
    const std::unique_ptr<ServerProcess> first = std::move(m_server);
    first->kill(); // its folder stays for the life of the test
    // At 500 bytes per second the first download is surely still running when the subject is
    // chosen again.
    m_server = std::make_unique<ServerProcess>(
        QStringList{QStringLiteral("--bytes-per-second"), QStringLiteral("500")},
        first->dataFolder());
    ASSERT_TRUE(m_server->isRunning());
    qputenv("ORVANE_CATALOGUE_URL", m_server->url().toUtf8());
    // Runs the whole selection twice; only the second pass meets a running download.
    for (int pass = 0; pass < 2; ++pass) {
        CategoryViewController* professions = openSelection();
        ASSERT_TRUE(professions);
        ASSERT_TRUE(WindowPoints::click(professions->tableView()->cellAt(0, 0)));
        auto* subjects = presentedTop<ThirdCategoryViewController>();
        ASSERT_TRUE(subjects);
        ASSERT_TRUE(WindowPoints::click(subjects->tableView()->cellAt(0, 0)));
        ASSERT_TRUE(waitUntil([&] { return m_window.presentedViewController() == nullptr; }));
    }
    const QList<AlertView*> alerts = AlertView::visibleAlerts(&m_window);
    ASSERT_EQ(alerts.size(), 1) << "the second choice of a running download";
    EXPECT_EQ(alerts.first()->message(), QStringLiteral("中医执业医师正在下载中"));
    // Dismisses the alert. The running download is then cancelled so it does not outlast the test.
    ASSERT_TRUE(WindowPoints::click(alerts.first()->button(0)));
    ASSERT_EQ(m_downloads.downLoadList().size(), 1);
    m_downloads.downLoadList().first()->request->cancel();
}

TEST_F(SelectionScreensTest, TheCloseButtonClosesTheWholeStack)
{
    CategoryViewController* professions = openSelection();
    ASSERT_TRUE(professions);
    // Opens the second profession, whose subject list is pushed on the presented stack.
    ASSERT_TRUE(WindowPoints::click(professions->tableView()->cellAt(0, 1)));
    ASSERT_TRUE(presentedTop<ThirdCategoryViewController>());
    const QList<QPushButton*> close =
        m_window.presentedViewController()->findChildren<QPushButton*>(
            QStringLiteral("closeButton"));
    // The stack holds several close buttons; the last visible one is clicked.
    QPushButton* visibleClose = nullptr;
    for (QPushButton* button : close) {
        if (button->isVisible())
            visibleClose = button;
    }
    ASSERT_TRUE(visibleClose);
    ASSERT_TRUE(WindowPoints::click(visibleClose));
    EXPECT_TRUE(waitUntil([&] { return m_window.presentedViewController() == nullptr; }));
}

TEST_F(SelectionScreensTest, TheMenuOpensTheSelectionMarkedAsSuch)
{
    // Presents the selection directly both ways. The flag must be kept as given and the back
    // button hidden either way.
    for (const bool fromMenu : {false, true}) {
        CategoryViewController* professions =
            CategoryViewController::present(m_home, m_session, fromMenu);
        EXPECT_EQ(presentedTop<CategoryViewController>(), professions)
            << "from the menu " << fromMenu;
        EXPECT_EQ(professions->isFromSelectDownload(), fromMenu);
        EXPECT_FALSE(professions->showBackBtn()) << "from the menu " << fromMenu;
        // Closes the modal before the next pass presents again.
        m_window.dismissModal();
    }
}

TEST(DownLoadManagerCellTest, AReusedRowShowsItsNewEntryAtOnceAndForgetsTheOldOne)
{
    QWidget table;
    QTemporaryDir caches;
    // The row is a child of the table, which deletes it when the test ends.
    auto* row = new DownLoadManagerCell(&table);
    // Makes an entry with a title and failure flag and prepares its request in the temporary
    // caches folder under "f_" plus the title.
    const auto entry = [&caches](const QString& title, bool failed) {
        auto* made = new HttpManage;
        made->titleStr = title;
        made->failed = failed;
        EXPECT_TRUE(made->prepare(QStringLiteral("http://127.0.0.1:9/bank.zip"),
                                  QStringLiteral("f_") + title, caches.path()));
        return made;
    };
    HttpManage* failed = entry(QStringLiteral("中医执业医师"), true);
    HttpManage* running = entry(QStringLiteral("中医助理医师"), false);
    row->showEntry(failed);
    EXPECT_EQ(row->byetsLbl()->text(), QStringLiteral("下载失败"));

    row->showEntry(running);
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("中医助理医师"));
    // Showing a new entry resets the label to that entry's own state at once, here zero bytes of
    // zero.
    EXPECT_EQ(row->byetsLbl()->text(), QStringLiteral("0.00MB/0.00MB"))
        << "its own state, not the failure";
    // Megabytes are bytes divided by 1048576 with two decimals, so 1048576 of 2097152 reads
    // 1.00MB/2.00MB and a progress of 0.5.
    emit running->request->progressed(1048576, 2097152);
    EXPECT_EQ(row->byetsLbl()->text(), QStringLiteral("1.00MB/2.00MB"));
    EXPECT_FLOAT_EQ(row->progress(), 0.5f);

    // Progress from the entry the row showed before leaves the label unchanged.
    emit failed->request->progressed(2097152, 2097152);
    EXPECT_EQ(row->byetsLbl()->text(), QStringLiteral("1.00MB/2.00MB"))
        << "the entry it showed before is not followed";

    delete running; // the download was handled while the row still showed it
    // Deleting the shown entry clears the row's pointer, so the row holds no dangling entry.
    EXPECT_EQ(row->httpManeger(), nullptr);
    // Showing the failed entry again gives its failure text back.
    row->showEntry(failed);
    EXPECT_EQ(row->byetsLbl()->text(), QStringLiteral("下载失败"));
    delete failed;
}

} // namespace
