/*
 * Drives the home screen of a freshly signed-in user by pointer and keys: the grid with and
 * without a subject, a bank download, paging by tabs and swipes, chapter counts in each mode,
 * resuming, exam settings and the paper they make, search, app settings, sign-out, the guide and
 * help pages, and a damaged bank. The fixture signs in a new user for each test with a
 * MainViewController as home, and offers helpers that install a bank built by TestBank as the
 * current subject, run SQL on it, and read and answer the last visible alert. Screens are reached
 * through the navigation stack's top, cast to the type the test expects.
 */
#include "bank/DAO.h"
#include "bank/DatabaseManager.h"
#include "catalogue/DownLoadModel.h"
#include "catalogue/screens/CategoryViewController.h"
#include "engine/ExamModel.h"
#include "platform/AlertView.h"
#include "platform/Animations.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/Switch.h"
#include "platform/Window.h"
#include "presentation/QuestionCardViewController.h"
#include "presentation/QuestionViewController.h"
#include "screens/ApplicationSettingViewController.h"
#include "screens/CategorySetViewController.h"
#include "screens/CategoryTipCell.h"
#include "screens/ExamGuideContentViewController.h"
#include "screens/ExamGuideViewController.h"
#include "screens/ExamHelperViewController.h"
#include "screens/LearningRecordCell.h"
#include "screens/MainViewController.h"
#include "screens/QCategoryViewController.h"
#include "screens/SearchMenuViewController.h"
#include "screens/SearchViewController.h"
#include "screens/SettingViewController.h"
#include "screens/TypeSetCell.h"
#include "screens/TypeSettingViewController.h"
#include "shell/AppDelegate.h"
#include "tests/support/PointerDriver.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestBank.h"
#include "tests/support/WindowPoints.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QTest>

#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

namespace {

// The home screen of a signed-in user, on a bank built for the test.
class HomeScreenTest : public ::testing::Test {
protected:
    // Animations made instant so offsets and pushed screens can be checked right after a click.
    // The static counter gives each test in the process its own user name: home1, home2 and so on.
    void SetUp() override
    {
        Animations::setInstant(true);
        static int user = 0;
        m_signIn =
            std::make_unique<TestSignIn>(m_app, [this](const std::shared_ptr<Session>& session) {
                return new MainViewController(session, m_app);
            });
        // The login screen is a bare ViewController titled 登录, which the sign-out test looks for.
        m_app.setLoginScreenFactory([] {
            auto* login = new ViewController;
            login->setTitle(QStringLiteral("登录"));
            return login;
        });
        m_app.didFinishLaunching();
        m_signIn->as(QStringLiteral("home%1").arg(++user));
        // Keys and focus reach only the active window, so it is made active before any press.
        QApplication::setActiveWindow(window());
        m_home = qobject_cast<MainViewController*>(stack()->topViewController());
        ASSERT_TRUE(m_home);
    }
    // Undoes the instant animations set in SetUp.
    void TearDown() override { Animations::setInstant(false); }

    NavigationController* stack() const { return m_app.window()->rootViewController(); }
    ViewController* top() const { return stack()->topViewController(); }
    Window* window() const { return m_app.window(); }
    Session& session() const { return m_signIn->session(); }
    // The run of the practice screen on top.
    ExamModel& shownRun() const { return qobject_cast<QuestionViewController*>(top())->model(); }

    // Makes a subject current and installs its bank.
    void installSubject(const BankContent& content,
                        const QString& name = QStringLiteral("中医执业医师"))
    {
        // Each install gets a new bank path from the counter, so no test opens a bank file left by
        // another. The open database is closed before reopening so that DAO opens the file just
        // written.
        static int folder = 0;
        DBPathModel& settings = session().dbModel();
        settings.saveCurrentDBPath(QStringLiteral("home_bank%1").arg(++folder));
        settings.saveDBName(name);
        const QString path = session().DBPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        TestBank::write(content, path);
        session().databaseManager().closeDataBase();
        ASSERT_TRUE(DAO(session().databaseManager()).openBank());
    }
    void exec(const QString& sql)
    {
        // The bank is opened first because a test may call this before anything has opened it; the
        // update runs on the database queue's connection and its result is not checked.
        DAO(session().databaseManager()).openBank();
        session().databaseManager().databaseQueue()->runWithConnection(
            [&](SqlConnection& db) { db.executeUpdate(sql); });
    }
    // Title and message joined by '|', read from the last visible alert, the one on top; empty
    // when there is none, so tests compare one string.
    QString alertMessage() const
    {
        const QList<AlertView*> alerts = AlertView::visibleAlerts(window());
        return alerts.isEmpty() ? QString()
                                : alerts.last()->title() + u'|' + alerts.last()->message();
    }
    void pressAlertButton(int index)
    {
        const QList<AlertView*> alerts = AlertView::visibleAlerts(window());
        ASSERT_FALSE(alerts.isEmpty());
        ASSERT_TRUE(WindowPoints::click(alerts.last()->button(index)));
    }
    // Opens the settings tab and presses one of its rows. Tests use 1 for 考试设置, 2 for app
    // settings, 3, 4 and 8 for the help pages and 7 for signing out.
    void tapMenuRow(int row)
    {
        ASSERT_TRUE(WindowPoints::click(m_home->settingBtn()));
        ASSERT_TRUE(WindowPoints::click(m_home->settingView()->settingTableView()->cellAt(0, row)));
    }
    void screenshot(const QString& name) const { Screenshot::save(window(), name); }
    // Waits until the screen on top has its list: its busy overlay is gone.
    void waitForOver()
    {
        // The overlay is found by object name. A screen without one ends the wait at once, and the
        // wait gives up after ten seconds.
        const auto* overlay = top()->view()->findChild<QWidget*>(QStringLiteral("busyOverlay"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay || !overlay->isVisible(); }, 10000));
    }

    AppDelegate m_app;
    std::unique_ptr<TestSignIn> m_signIn;
    MainViewController* m_home = nullptr;
};

// Chapter 1 (parent) holds chapters 2 and 3; 2 has 10 questions, 3 has 4.
BankContent twoChapters()
{
    // Group 20 (chapter 2) and group 30 (chapter 3) are type 1 and group 31 is type 6. That gives
    // questions 1 to 10 in chapter 2, 11 and 12 of type 1 in chapter 3, and 13 and 14 of type 6,
    // plus one guide entry.
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("中医基础理论")).chapter(2, QStringLiteral("阴阳学说"), 1, 1);
    bank.chapter(3, QStringLiteral("五行学说"), 1, 2)
        .group(20, 2, 1)
        .group(30, 3, 1)
        .group(31, 3, 6);
    for (int id = 1; id <= 10; ++id)
        bank.question(id, 20, QStringLiteral("阴阳题%1").arg(id));
    for (int id = 11; id <= 12; ++id)
        bank.question(id, 30, QStringLiteral("五行题%1").arg(id));
    for (int id = 13; id <= 14; ++id)
        bank.question(id, 31, QStringLiteral("五行多选%1").arg(id), QStringLiteral("A,B"));
    bank.guide(QStringLiteral("考试简介"), QStringLiteral("考试分为两个单元。"));
    return bank.content;
}

TEST_F(HomeScreenTest, WithoutASubjectEveryFunctionOpensSubjectSelection)
{
    const QLabel* subject = m_home->titleLabels()->findChildren<QLabel*>().last();
    EXPECT_EQ(subject->text(), QStringLiteral("暂未选择科目"));
    screenshot(QStringLiteral("home-page1.png"));
    // Each grid function presents the subject list modally; with no server the list raises an
    // alert, which is closed along with the modal before the next button.
    for (const HomeFunction tag : kHomeFunctions) {
        ASSERT_TRUE(WindowPoints::click(m_home->gridButton(tag)));
        ASSERT_TRUE(window()->presentedViewController()) << "grid button " << int(tag);
        EXPECT_TRUE(qobject_cast<CategoryViewController*>(
            window()->presentedViewController()->topViewController()))
            << "grid button " << int(tag);
        // No service runs here: the subject list says so, and the user closes the notice.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !AlertView::visibleAlerts(window()).isEmpty(); }, 10000));
        ASSERT_TRUE(WindowPoints::click(AlertView::visibleAlerts(window()).last()->button(0)));
        window()->dismissModal();
    }
    EXPECT_EQ(top(), m_home) << "nothing was pushed";
}

TEST_F(HomeScreenTest, AMissingBankIsDownloadedAndASecondTapSaysSo)
{
    // The listening socket accepts the connection and never replies, so the download stays
    // pending; it is cancelled at the end so it does not outlive the test.
    QTcpServer silent; // takes the connection and never answers: the download stays under way
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    DBPathModel& settings = session().dbModel();
    settings.saveCurrentDBPath(QStringLiteral("missing_bank"));
    settings.saveDBName(QStringLiteral("中医助理医师"));
    // Any 64-character value serves; the check is only that the new download carries the digest
    // saved with the download path.
    const QString digest(64, u'd');
    settings.saveDownPath(
        QStringLiteral("http://127.0.0.1:%1/banks/zyzl.zip").arg(silent.serverPort()), digest);
    const qsizetype before = m_signIn->downloads().downLoadList().size();
    // One press adds one download and pushes nothing; the second press on another grid button
    // finds it under way and only alerts.
    ASSERT_TRUE(WindowPoints::click(m_home->gridButton(HomeFunction::ChapterPractice)));
    ASSERT_EQ(m_signIn->downloads().downLoadList().size(), before + 1);
    EXPECT_EQ(m_signIn->downloads().downLoadList().last()->sha256, digest)
        << "the download started again is checked against the catalogue's digest";
    EXPECT_EQ(top(), m_home);
    EXPECT_EQ(alertMessage(), QStringLiteral("提示|“中医助理医师”的题库还没有下载，现在开始下载"
                                             "（需要连接网络），进度见“正在下载”"))
        << "the tap says what it did";
    pressAlertButton(0);
    ASSERT_TRUE(WindowPoints::click(m_home->gridButton(HomeFunction::RandomPractice)));
    EXPECT_EQ(alertMessage(), QStringLiteral("提示|中医助理医师正在下载中"));
    pressAlertButton(0);
    m_signIn->downloads().downLoadList().last()->request->cancel();
}

TEST_F(HomeScreenTest, TabsAndSwipesMoveBetweenThePages)
{
    ASSERT_TRUE(WindowPoints::click(m_home->settingBtn()));
    // Pages are 320 wide, so the settings tab (page 1) puts the offset at 320 and the tab's
    // underline at x 107.
    EXPECT_EQ(m_home->scrollView()->contentOffset(), QPoint(320, 0));
    EXPECT_EQ(m_home->selectType(), 1);
    EXPECT_EQ(m_home->btnClickedImg()->x(), 107);
    screenshot(QStringLiteral("home-page2.png"));
    ASSERT_TRUE(WindowPoints::click(m_home->settingBtn()));
    EXPECT_EQ(m_home->scrollView()->contentOffset(), QPoint(320, 0))
        << "the selected tab changes nothing";
    PointerDriver pointer(window());
    // A drag of 180 to the right from page 1 settles on page 0; the later 50-pixel drag to the
    // left is too short and settles back on page 0.
    pointer.drag(QPoint(60, 400), QPoint(240, 402));
    EXPECT_EQ(m_home->scrollView()->contentOffset(), QPoint(0, 0));
    EXPECT_TRUE(m_home->zhinanBtn()->isSelected())
        << "a swipe that rests on a page selects its tab";
    pointer.drag(QPoint(200, 400), QPoint(150, 402));
    EXPECT_EQ(m_home->scrollView()->contentOffset(), QPoint(0, 0)) << "a short drag settles back";
    EXPECT_TRUE(m_home->zhinanBtn()->isSelected());
}

// The first press after sign-in may find the bank still opening (its key
// derived, the account's copy made from the installed bank): the busy overlay
// takes presses until it is open, then the one screen asked for comes up.
TEST_F(HomeScreenTest, APressWhileTheBankOpensWaitsUnderTheOverlayAndOpensOneScreen)
{
    // The bank is written only at the installed path, with the database closed and no copy for the
    // account yet, so the first press must open and copy it.
    DBPathModel& settings = session().dbModel();
    settings.saveCurrentDBPath(QStringLiteral("home_opening"));
    settings.saveDBName(QStringLiteral("中医执业医师"));
    session().databaseManager().closeDataBase();
    const QString installed = session().installedDBPath();
    QDir().mkpath(QFileInfo(installed).absolutePath());
    TestBank::write(twoChapters(), installed);
    ASSERT_FALSE(QFileInfo::exists(session().DBPath())) << "no account copy yet";

    QWidget* button = m_home->gridButton(HomeFunction::ChapterPractice);
    ASSERT_TRUE(WindowPoints::click(button));
    const auto* overlay = m_home->view()->findChild<QWidget*>(QStringLiteral("busyOverlay"));
    ASSERT_TRUE(overlay && overlay->isVisible()) << "the bank opens under the busy overlay";
    // While the overlay is up it covers the button, so a second click cannot reach it.
    EXPECT_FALSE(WindowPoints::isTopmost(button)) << "a second press meets the overlay";
    ASSERT_TRUE(QTest::qWaitFor([this] { return top() != m_home; }, 10000));
    // Gives a second push time to happen before the stack is counted: home plus one list is 2.
    QTest::qWait(50);
    EXPECT_EQ(stack()->viewControllers().size(), 2) << "one screen, once";
    EXPECT_TRUE(qobject_cast<QCategoryViewController*>(top()));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(QFileInfo::exists(session().DBPath())) << "the account's copy was made";
}

TEST_F(HomeScreenTest, ChapterListsCountByMode)
{
    installSubject(twoChapters());
    // All questions start at status 0; 1 to 4 become '2' and 5 and 11 become '1'. That makes 5 of
    // chapter 2's 10 answered, 4 of them right, and 1 of chapter 3's 4 answered, none right.
    exec(QStringLiteral("update tQue set userStatus = '0'"));
    exec(QStringLiteral("update tQue set userStatus = '2' where queId in (1, 2, 3, 4)"));
    exec(QStringLiteral("update tQue set userStatus = '1' where queId in (5, 11)"));

    // Opens a grid function, checks its first level is a list of parents, opens the first parent
    // and waits for the chapter list's counts to load.
    const auto openLevel = [&](HomeFunction tag) {
        EXPECT_TRUE(WindowPoints::click(m_home->gridButton(tag)));
        auto* parents = qobject_cast<QCategoryViewController*>(top());
        EXPECT_TRUE(parents && parents->hasChild()) << "grid button " << int(tag);
        EXPECT_TRUE(WindowPoints::click(parents->tableView()->cellAt(0, 0)));
        auto* chapters = qobject_cast<QCategoryViewController*>(top());
        EXPECT_TRUE(chapters && !chapters->hasChild()) << "grid button " << int(tag);
        EXPECT_TRUE(chapters && waitUntil([chapters] { return !chapters->countsLoading(); }));
        return chapters;
    };
    const auto title = [](QCategoryViewController* list, int row) {
        return static_cast<CategoryTipCell*>(list->tableView()->cellAt(0, row))->titleLab()->text();
    };

    QCategoryViewController* sets = openLevel(HomeFunction::ChapterPractice);
    EXPECT_EQ(title(sets, 0), QStringLiteral("阴阳学说(10题)"));
    EXPECT_EQ(title(sets, 1), QStringLiteral("五行学说(4题)"));
    EXPECT_TRUE(
        static_cast<CategoryTipCell*>(sets->tableView()->cellAt(0, 0))->tipBtn()->isVisible());
    screenshot(QStringLiteral("chapters-mode1.png"));
    // Two pops, chapter list and then parent list, bring back the home screen whose title is
    // checked.
    stack()->popViewController();
    stack()->popViewController();
    EXPECT_EQ(m_home->titleLabels()->findChildren<QLabel*>().last()->text(),
              QStringLiteral("当前科目：中医执业医师"))
        << "the title follows the subject each time the home screen appears";

    QCategoryViewController* record = openLevel(HomeFunction::LearningRecord);
    // The learning record shows answered-total: 5-10 and 1-4 from the statuses above.
    EXPECT_EQ(title(record, 0), QStringLiteral("阴阳学说(5-10题)"));
    EXPECT_EQ(title(record, 1), QStringLiteral("五行学说(1-4题)"));
    EXPECT_FALSE(
        static_cast<CategoryTipCell*>(record->tableView()->cellAt(0, 0))->tipBtn()->isVisible());
    stack()->popViewController();
    stack()->popViewController();

    QCategoryViewController* statistics = openLevel(HomeFunction::Statistics);
    auto* row = static_cast<LearningRecordCell*>(statistics->tableView()->cellAt(0, 0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->totalStrLbl()->text(), u"10");
    EXPECT_EQ(row->practiceStrLbl()->text(), u"5");
    EXPECT_EQ(row->practisePercStrLbl()->text(), u"5/10");
    EXPECT_EQ(row->trueCountStrLbl()->text(), u"4");
    EXPECT_EQ(row->trueCoPercStrLbl()->text(), u"4/5");
    // Chapter 3: 0 right of the 1 question answered.
    auto* never = static_cast<LearningRecordCell*>(statistics->tableView()->cellAt(1, 0));
    EXPECT_EQ(never->trueCoPercStrLbl()->text(), u"0/1");
    screenshot(QStringLiteral("chapters-mode7.png"));
}

TEST_F(HomeScreenTest, TheLearningRecordResumesWhereTheChapterWasLeft)
{
    installSubject(twoChapters());
    // Saves position "7" for chapter 2; opening the chapter from the learning record resumes there
    // instead of at the start.
    session().dbModel().saveCategory(QStringLiteral("2"), QStringLiteral("7"),
                                     QStringLiteral("阴阳学说"));
    ASSERT_TRUE(WindowPoints::click(m_home->gridButton(HomeFunction::LearningRecord)));
    ASSERT_TRUE(WindowPoints::click(
        qobject_cast<QCategoryViewController*>(top())->tableView()->cellAt(0, 0)));
    ASSERT_TRUE(WindowPoints::click(
        qobject_cast<QCategoryViewController*>(top())->tableView()->cellAt(0, 0)));
    auto* practice = qobject_cast<QuestionViewController*>(top());
    ASSERT_TRUE(practice);
    waitForOver();
    EXPECT_EQ(practice->currentQView()->myQuestion()->medicalId, u"7");
    EXPECT_EQ(shownRun().currentIndex(), 7);
}

TEST_F(HomeScreenTest, SavedExamSettingsMakeTheNextMockPaper)
{
    installSubject(twoChapters());
    tapMenuRow(1);
    auto* menu = qobject_cast<SettingViewController*>(top());
    ASSERT_TRUE(menu);
    ASSERT_TRUE(WindowPoints::click(menu->tableView()->cellAt(0, 0)));
    auto* types = qobject_cast<TypeSettingViewController*>(top());
    ASSERT_TRUE(types);
    auto* typeRow = static_cast<TypeSetCell*>(types->tableView()->cellAt(0, 0));
    EXPECT_EQ(typeRow->typeNameLab()->text(), QStringLiteral("A1型题"));
    EXPECT_EQ(typeRow->numberTF()->text(), u"0");
    ASSERT_TRUE(WindowPoints::click(typeRow->numberTF()));
    // Ctrl+A selects the "0" already in the field so that typing 3 replaces it rather than
    // appending to it.
    WindowPoints::pressKey(window(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(WindowPoints::type(typeRow->numberTF(), QStringLiteral("3")));
    WindowPoints::pressKey(window(), Qt::Key_Return);
    screenshot(QStringLiteral("exam-settings-types.png"));
    ASSERT_TRUE(WindowPoints::click(types->nextBtn()));
    EXPECT_EQ(alertMessage(), QStringLiteral("提示|保存成功"));
    pressAlertButton(0);
    EXPECT_EQ(top(), menu) << "back on the exam settings menu";

    ASSERT_TRUE(WindowPoints::click(menu->tableView()->cellAt(0, 1)));
    auto* chapters = qobject_cast<CategorySetViewController*>(top());
    ASSERT_TRUE(chapters);
    ASSERT_TRUE(waitUntil([chapters] { return !chapters->loading(); }));
    ASSERT_EQ(chapters->dataSource().size(), 2);
    for (int row = 0; row < 2; ++row)
        ASSERT_TRUE(WindowPoints::click(chapters->tableView()->cellAt(0, row)));
    // Both chapters were ticked; pressing chapter 2 again leaves only chapter 3 selected.
    ASSERT_TRUE(WindowPoints::click(chapters->tableView()->cellAt(0, 0))); // chapter 2 off again
    screenshot(QStringLiteral("exam-settings-chapters.png"));
    ASSERT_TRUE(WindowPoints::click(chapters->nextBtn()));
    pressAlertButton(0);

    stack()->popViewController();
    // The menu left the home screen on page 1; the guide tab brings back page 0 before the grid is
    // pressed.
    ASSERT_TRUE(WindowPoints::click(m_home->zhinanBtn()));
    ASSERT_TRUE(WindowPoints::click(m_home->gridButton(HomeFunction::MockExam)));
    waitForOver();
    const QList<QuestionPtr>& paper = shownRun().questionArray();
    ASSERT_EQ(paper.size(), 2) << "3 of type 1 asked, chapter 3 holds 2";
    for (const QuestionPtr& question : paper) {
        EXPECT_TRUE(question->medicalId == u"11" || question->medicalId == u"12")
            << question->medicalId.toStdString();
        EXPECT_EQ(question->categoryTypeId, u"1");
    }
}

TEST_F(HomeScreenTest, SearchListsTheFirstFiftyMatchesInBankOrder)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础"))
        .chapter(2, QStringLiteral("阴阳学说"), 1)
        .group(20, 2, 1);
    // Ids whose remainder by 5 is 0, 1 or 2 hold the word: 1, 2, 5, 6, 7, 10 and so on, 120 of
    // 200. The first 50 in bank order run from 1 to 82, since ids 1 to 79 hold 47 matches and 80,
    // 81 and 82 make 50.
    for (int id = 1; id <= 200; ++id)
        bank.question(id, 20,
                      id % 5 < 3 ? QStringLiteral("阴阳互根的题%1").arg(id)
                                 : QStringLiteral("其他%1").arg(id));
    installSubject(bank.content);
    m_home->gotoSearch();
    auto* menu = qobject_cast<SearchMenuViewController*>(top());
    ASSERT_TRUE(menu);
    ASSERT_TRUE(WindowPoints::click(menu->tableView()->cellAt(0, 0)));
    auto* search = qobject_cast<SearchViewController*>(top());
    ASSERT_TRUE(search);
    ASSERT_TRUE(WindowPoints::type(search->searchTextFld(), QStringLiteral("互根")));
    WindowPoints::pressKey(window(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([search] { return !search->searching(); }));
    ASSERT_EQ(search->resultCount(), 50) << "120 questions hold the word";
    EXPECT_FALSE(search->noResultLabel()->isVisible());
    EXPECT_EQ(search->questionResults().first()->medicalId, u"1");
    EXPECT_EQ(search->questionResults().at(3)->medicalId, u"6");
    EXPECT_EQ(search->questionResults().last()->medicalId, u"82");
    screenshot(QStringLiteral("search-results.png"));
    // Row 2 is the third match, id 5.
    ASSERT_TRUE(WindowPoints::click(search->tableView()->cellAt(0, 2)));
    auto* practice = qobject_cast<QuestionViewController*>(top());
    ASSERT_TRUE(practice);
    EXPECT_EQ(practice->currentQView()->myQuestion()->medicalId, u"5") << "the third match";
}

TEST_F(HomeScreenTest, ASearchThatFindsNothingSaysSo)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础")).group(10, 1, 1);
    bank.question(1, 10, QStringLiteral("脏腑辨证")).question(2, 10, QStringLiteral("气血津液"));
    installSubject(bank.content);
    // Row 0 is searched with text from question 1 and row 1 with the one chapter's name; each
    // finds one result after the search that finds nothing.
    for (int menuRow : {0, 1}) {
        m_home->gotoSearch();
        ASSERT_TRUE(WindowPoints::click(
            qobject_cast<SearchMenuViewController*>(top())->tableView()->cellAt(0, menuRow)));
        auto* search = qobject_cast<SearchViewController*>(top());
        ASSERT_TRUE(search);
        ASSERT_TRUE(WindowPoints::type(search->searchTextFld(), QStringLiteral("没有的词")));
        WindowPoints::pressKey(window(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([search] { return !search->searching(); }));
        EXPECT_EQ(search->resultCount(), 0);
        EXPECT_TRUE(search->noResultLabel()->isVisible()) << menuRow;
        EXPECT_TRUE(search->noResultLabel()->text().startsWith(u"没有找到")) << menuRow;

        search->searchTextFld()->clear();
        ASSERT_TRUE(WindowPoints::type(search->searchTextFld(), menuRow == 0
                                                                    ? QStringLiteral("脏腑")
                                                                    : QStringLiteral("基础")));
        WindowPoints::pressKey(window(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([search] { return !search->searching(); }));
        EXPECT_EQ(search->resultCount(), 1) << menuRow;
        EXPECT_FALSE(search->noResultLabel()->isVisible()) << menuRow;
        // Pops the search screen and then the search menu, leaving home for the next row.
        stack()->popViewController();
        stack()->popViewController();
    }
}

TEST_F(HomeScreenTest, SearchWithoutABankSaysSo)
{
    // No bank is installed here, so row 1's search screen shows the no-bank label.
    m_home->gotoSearch();
    ASSERT_TRUE(WindowPoints::click(
        qobject_cast<SearchMenuViewController*>(top())->tableView()->cellAt(0, 1)));
    auto* search = qobject_cast<SearchViewController*>(top());
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->noBankLabel()->isVisible());
    EXPECT_EQ(search->noBankLabel()->text(), QStringLiteral("请先选择科目并下载题库"));
}

TEST_F(HomeScreenTest, FontSizeStepsStopAtTwentyAndNightModeReachesThePracticeScreen)
{
    installSubject(twoChapters());
    tapMenuRow(2);
    auto* settings = qobject_cast<ApplicationSettingViewController*>(top());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->countFontLbl()->text(), u"14");
    int alerts = 0;
    // Starting at 14, the first six presses step to 20 and each of the other four raises the
    // 最大字体为20 alert instead, hence 4 alerts.
    for (int tap = 0; tap < 10; ++tap) {
        ASSERT_TRUE(WindowPoints::click(settings->addBtn()));
        if (!AlertView::visibleAlerts(window()).isEmpty()) {
            ++alerts;
            EXPECT_EQ(alertMessage(), QStringLiteral("提示|最大字体为20"));
            pressAlertButton(0);
        }
    }
    EXPECT_EQ(settings->countFontLbl()->text(), u"20");
    EXPECT_EQ(alerts, 4);
    EXPECT_EQ(m_app.commonFontSize(), 20.0f);
    ASSERT_TRUE(WindowPoints::click(settings->modeSwitch()));
    EXPECT_TRUE(m_app.isNightOn());
    screenshot(QStringLiteral("app-settings.png"));
    stack()->popViewController();

    ASSERT_TRUE(WindowPoints::click(m_home->zhinanBtn()));
    ASSERT_TRUE(WindowPoints::click(m_home->gridButton(HomeFunction::RandomPractice)));
    auto* practice = qobject_cast<QuestionViewController*>(top());
    ASSERT_TRUE(practice);
    waitForOver();
    // The night palette and the larger font reach a screen opened after the change. Both settings
    // are app-wide, so they are set back to day and 14 for the tests that follow.
    EXPECT_EQ(practice->view()->palette().color(QPalette::Window), QColor(0x08, 0x0C, 0x10));
    EXPECT_EQ(practice->numberLab()->font().pixelSize(), 20);
    m_app.setIsNightOn(false);
    m_app.setCommonFontSize(14.0f);
}

TEST_F(HomeScreenTest, SigningOutAsksFirst)
{
    // Button 0 of the confirmation cancels; on the second try button 1 signs out and the login
    // screen is presented, waited for up to 30 seconds.
    tapMenuRow(7);
    EXPECT_EQ(alertMessage(), QStringLiteral("提示|是否要注销登录"));
    pressAlertButton(0);
    EXPECT_FALSE(window()->presentedViewController()) << "取消 keeps the home screen";
    EXPECT_EQ(top(), m_home);
    ASSERT_TRUE(WindowPoints::click(m_home->settingView()->settingTableView()->cellAt(0, 7)));
    pressAlertButton(1);
    ASSERT_TRUE(
        waitUntil([this] { return window()->presentedViewController() != nullptr; }, 30000));
    EXPECT_EQ(window()->presentedViewController()->topViewController()->title(),
              QStringLiteral("登录"));
}

TEST_F(HomeScreenTest, GuideAndHelpPages)
{
    installSubject(twoChapters());
    ASSERT_TRUE(WindowPoints::click(m_home->gridButton(HomeFunction::ExamGuide)));
    auto* guide = qobject_cast<ExamGuideViewController*>(top());
    ASSERT_TRUE(guide);
    EXPECT_TRUE(AlertView::visibleAlerts(window()).isEmpty())
        << "a guide with entries needs no notice";
    screenshot(QStringLiteral("guide.png"));
    ASSERT_TRUE(WindowPoints::click(guide->tableView()->cellAt(0, 0)));
    auto* text = qobject_cast<ExamGuideContentViewController*>(top());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->contentLabel()->text(), QStringLiteral("考试分为两个单元。"));
    stack()->popViewController();
    stack()->popViewController();

    const struct {
        int row;
        const char* title;
        const char* picture;
    } pages[] = {{3, "关于软件", "help-about.png"},
                 {4, "使用帮助", "help-usage.png"},
                 {8, "题型解释", "help-types.png"}};
    // A fixed application version makes the about page's label text known in advance.
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    for (const auto& page : pages) {
        tapMenuRow(page.row);
        auto* help = qobject_cast<ExamHelperViewController*>(top());
        ASSERT_TRUE(help) << page.title;
        EXPECT_EQ(help->title(), QString::fromUtf8(page.title));
        // Each help page shows only its own part: version label, usage text or type explanations.
        EXPECT_EQ(help->versionLbl()->isVisible(), page.row == 3) << page.title;
        EXPECT_EQ(help->useHelperTextView()->isVisible(), page.row == 4) << page.title;
        EXPECT_EQ(help->queTypeNameValueTextView()->isVisible(), page.row == 8) << page.title;
        if (page.row == 3) {
            EXPECT_EQ(help->versionLbl()->text(), QStringLiteral("当前版本号：v0.1.0"));
        }
        if (page.row == 4) {
            EXPECT_TRUE(help->useHelperTextView()->toPlainText().contains(
                QStringLiteral("键盘：←/→ 翻页，A–E 或 1–5 选择，Enter 确认，S 收藏，N 笔记，"
                               "C 答题卡（选择题上 C 是选项），Esc 返回")));
            EXPECT_TRUE(help->useHelperTextView()->toPlainText().contains(
                QStringLiteral("请对照后点“我答对了”或“我答错了”")));
            EXPECT_TRUE(help->useHelperTextView()->toPlainText().contains(
                QStringLiteral("列表中 ↑/↓ 移动，Enter 打开")));
            EXPECT_TRUE(help->useHelperTextView()->toPlainText().contains(
                QStringLiteral("在“备考”页点“学习报告”")));
            EXPECT_TRUE(help->useHelperTextView()->toPlainText().contains(
                QStringLiteral("更改在重新启动软件后生效")));
        }
        screenshot(QString::fromLatin1(page.picture));
        stack()->popViewController();
    }
}

TEST_F(HomeScreenTest, AGuideWithoutEntriesSaysSoAndReturns)
{
    BankContent noGuide = twoChapters();
    // With the guide entries removed, the guide button alerts and leaves home on top.
    noGuide.guide.clear();
    installSubject(noGuide);
    ASSERT_TRUE(WindowPoints::click(m_home->gridButton(HomeFunction::ExamGuide)));
    EXPECT_EQ(alertMessage(), QStringLiteral("提示|暂时没有考试指南信息！"));
    pressAlertButton(0);
    EXPECT_EQ(top(), m_home);
}

TEST_F(HomeScreenTest, ABankThatCannotBeOpenedLeavesTheListUsable)
{
    installSubject(twoChapters());
    const QString path = session().DBPath();
    session().databaseManager().closeDataBase();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 4096 bytes of 'x' replace the bank file. The list is then built and pushed directly with one
    // chapter, so its count load meets the damaged file.
    file.write(QByteArray(4096, 'x')); // damaged
    file.close();
    auto* list =
        new QCategoryViewController(m_signIn->signIn().session(), PracticeMode::ChapterPractice);
    CategoryDTOPtr chapter = std::make_shared<CategoryDTO>();
    chapter->categoryId = QStringLiteral("2");
    chapter->categoryName = QStringLiteral("阴阳学说");
    list->setDataSource({chapter});
    stack()->pushViewController(list);
    EXPECT_TRUE(alertMessage().startsWith(QStringLiteral("提示|题库无法打开")))
        << alertMessage().toStdString();
    pressAlertButton(0);
    // After the failed open, the chapter's question count stays unset instead of taking a value.
    EXPECT_FALSE(chapter->qAmount.has_value());
}

TEST_F(HomeScreenTest, EachTabPressedAtItsPointShowsItsPage)
{
    // Each tab sets the page, an offset of 320 per page and its underline: 107, 106 and 107 pixels
    // wide across the 320-pixel bar. The prep tab is pressed first and last, so it is reached from
    // the start and from another tab.
    const struct {
        ImageButton* tab;
        int page;
        QRect line;
    } presses[] = {{m_home->prepBtn(), 2, QRect(213, 34, 107, 2)},
                   {m_home->zhinanBtn(), 0, QRect(0, 34, 107, 2)},
                   {m_home->settingBtn(), 1, QRect(107, 34, 106, 2)},
                   {m_home->prepBtn(), 2, QRect(213, 34, 107, 2)}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.page);
        ASSERT_TRUE(WindowPoints::click(press.tab));
        EXPECT_EQ(m_home->selectType(), press.page);
        EXPECT_EQ(m_home->scrollView()->contentOffset(), QPoint(320 * press.page, 0));
        EXPECT_EQ(m_home->btnClickedImg()->geometry(), press.line);
        for (ImageButton* tab : {m_home->zhinanBtn(), m_home->settingBtn(), m_home->prepBtn()})
            EXPECT_EQ(tab->isSelected(), tab == press.tab);
    }
}

} // namespace
