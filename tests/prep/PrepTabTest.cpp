// The 备考 tab of the home screen, driven by presses at points of the window.
#include "bank/DatabaseManager.h"
#include "engine/ExamModel.h"
#include "platform/Animations.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "prep/CurrentUserStore.h"
#include "prep/ExamCountdown.h"
#include "prep/ExamDatePicker.h"
#include "prep/PrepClock.h"
#include "prep/PrepPage.h"
#include "screens/MainViewController.h"
#include "shell/AppDelegate.h"
#include "tests/support/PointerDriver.h"
#include "tests/support/TestBank.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QDateTime kNow(QDate(2026, 12, 13), QTime(9, 30));

class PrepTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Animations::setInstant(true);
        PrepClock::setSource([] { return kNow; });
        static int user = 0;
        ExamModel& model = ExamModel::shareModel();
        model.setUserName(QStringLiteral("prep%1").arg(++user));
        model.dbModel().saveCurrentDBPath(QStringLiteral("prep_bank%1").arg(user));
        model.dbModel().saveDBName(QStringLiteral("中医执业医师"));
        QDir().mkpath(QFileInfo(model.DBPath()).absolutePath());
        TestBank::Builder bank;
        bank.chapter(1, QStringLiteral("基础"))
            .chapter(2, QStringLiteral("阴阳"), 1)
            .group(20, 2, 1);
        bank.question(1, 20, QStringLiteral("题1"));
        TestBank::write(bank.content, model.DBPath());
        DatabaseManager::currentManager().closeDataBase();
        DatabaseManager::currentManager().openDataBase();
        m_app.setLoginScreenFactory([] { return new ViewController; });
        m_app.setHomeScreenFactory([] { return new MainViewController; });
        m_app.didFinishLaunching();
        m_app.showHomeScreen();
        m_home =
            qobject_cast<MainViewController*>(window()->rootViewController()->topViewController());
        ASSERT_TRUE(m_home);
        m_store = CurrentUserStore::get();
        ASSERT_TRUE(m_store);
    }
    void TearDown() override
    {
        PrepClock::setSource({});
        Animations::setInstant(false);
    }

    Window* window() const { return m_app.window(); }
    QString subject() const { return CurrentUserStore::subject(); }
    QString titleSubjectLine() const
    {
        return m_home->titleLabels()->findChildren<QLabel*>().last()->text();
    }

    QPoint pointOf(const QWidget* control)
    {
        EXPECT_TRUE(control && control->isVisible()) << "the control is on screen";
        if (!control)
            return {};
        const QPoint point = control->mapTo(window(), control->rect().center());
        const QWidget* under = window()->childAt(point);
        EXPECT_TRUE(under == control || control->isAncestorOf(under))
            << "another widget lies over the control: "
            << (under ? under->metaObject()->className() : "nothing");
        return point;
    }
    void tap(const QWidget* control)
    {
        QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, pointOf(control));
    }
    void key(Qt::Key pressed) { QTest::keyClick(window()->windowHandle(), pressed); }
    void openPrepTab()
    {
        tap(m_home->prepBtn());
        ASSERT_EQ(m_home->scrollView()->contentOffset(), QPoint(640, 0));
    }
    void screenshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QCoreApplication::processEvents();
            window()->grab().save(QDir(folder).filePath(name));
        }
    }

    AppDelegate m_app;
    MainViewController* m_home = nullptr;
    std::shared_ptr<UserStore> m_store;
};

TEST_F(PrepTabTest, ThreeEqualTabsEachSelectTheirPage)
{
    EXPECT_EQ(m_home->prepBtn()->text(), QStringLiteral("备考"));
    EXPECT_EQ(m_home->zhinanBtn()->width(), m_home->prepBtn()->width());
    openPrepTab();
    EXPECT_EQ(m_home->selectType(), 2);
    EXPECT_TRUE(m_home->prepBtn()->isSelected());
    EXPECT_FALSE(m_home->zhinanBtn()->isSelected());
    EXPECT_EQ(m_home->btnClickedImg()->geometry(), QRect(213, 34, 107, 2));
    tap(m_home->settingBtn());
    EXPECT_EQ(m_home->scrollView()->contentOffset(), QPoint(320, 0));
    EXPECT_EQ(m_home->btnClickedImg()->geometry(), QRect(107, 34, 106, 2));
    // A swipe from the settings page to the left rests on the 备考 page.
    PointerDriver pointer(window());
    pointer.drag(QPoint(260, 400), QPoint(60, 402));
    EXPECT_EQ(m_home->scrollView()->contentOffset(), QPoint(640, 0));
    EXPECT_TRUE(m_home->prepBtn()->isSelected()) << "a swipe that rests on a page selects its tab";
    tap(m_home->zhinanBtn());
    EXPECT_EQ(m_home->scrollView()->contentOffset(), QPoint(0, 0));
    EXPECT_EQ(m_home->btnClickedImg()->geometry(), QRect(0, 34, 107, 2));
}

TEST_F(PrepTabTest, ADateChosenInThePickerCountsDownOnThePageAndInTheTitle)
{
    openPrepTab();
    PrepPage* page = m_home->prepPage();
    EXPECT_EQ(page->countdownLabel()->text(), ExamCountdown::invitation());
    EXPECT_EQ(titleSubjectLine(), QStringLiteral("当前科目：中医执业医师"));
    screenshot(QStringLiteral("prep-page-no-date.png"));

    tap(page->setDateButton());
    ExamDatePicker* picker = page->datePicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->calendar()->selectedDate(), kNow.date()) << "the picker starts on today";
    screenshot(QStringLiteral("prep-date-picker.png"));
    // A week on, by the keyboard of the calendar that has the focus.
    key(Qt::Key_Down);
    tap(picker->confirmButton());
    QCoreApplication::processEvents();

    EXPECT_EQ(m_store->examDate(subject()), QDate(2026, 12, 20));
    EXPECT_EQ(page->countdownLabel()->text(), QStringLiteral("距考试还有7天"));
    EXPECT_EQ(page->examDateLabel()->text(), QStringLiteral("2026年12月20日"));
    EXPECT_EQ(titleSubjectLine(), QStringLiteral("当前科目：中医执业医师　距考试还有7天"));
    screenshot(QStringLiteral("prep-page-with-date.png"));

    // On the day, and after it.
    PrepClock::setSource([] { return QDateTime(QDate(2026, 12, 20), QTime(7, 0)); });
    page->reload();
    EXPECT_EQ(page->countdownLabel()->text(), QStringLiteral("今天考试，加油！"));
    PrepClock::setSource([] { return QDateTime(QDate(2026, 12, 21), QTime(7, 0)); });
    page->reload();
    EXPECT_EQ(page->countdownLabel()->text(), QString());
}

TEST_F(PrepTabTest, ThePickerClearsTheDateOrLeavesItAsItWas)
{
    ASSERT_TRUE(m_store->setExamDate(subject(), QDate(2027, 3, 1)));
    openPrepTab();
    PrepPage* page = m_home->prepPage();
    page->reload();
    EXPECT_EQ(page->countdownLabel()->text(), QStringLiteral("距考试还有78天"));

    tap(page->setDateButton());
    ASSERT_TRUE(page->datePicker());
    EXPECT_EQ(page->datePicker()->calendar()->selectedDate(), QDate(2027, 3, 1));
    key(Qt::Key_Down);
    tap(page->datePicker()->cancelButton());
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->datePicker());
    EXPECT_EQ(m_store->examDate(subject()), QDate(2027, 3, 1));

    tap(page->setDateButton());
    ASSERT_TRUE(page->datePicker());
    tap(page->datePicker()->clearButton());
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_store->examDate(subject()));
    EXPECT_EQ(page->countdownLabel()->text(), ExamCountdown::invitation());
    EXPECT_EQ(titleSubjectLine(), QStringLiteral("当前科目：中医执业医师"));
}

TEST_F(PrepTabTest, TheLastPapersAreListedNewestFirst)
{
    openPrepTab();
    PrepPage* page = m_home->prepPage();
    EXPECT_TRUE(page->emptyHistoryLabel()->isVisible());
    for (int day = 1; day <= 7; ++day) {
        PaperRecord paper;
        paper.subject = subject();
        paper.handedIn = QDateTime(QDate(2026, 12, day), QTime(10, 0));
        paper.questions = 100;
        paper.right = 50 + day;
        paper.score = 50 + day;
        paper.fullScore = 100;
        paper.passLine = 55;
        paper.timeUsed = 60 * 60 + 1;
        ASSERT_TRUE(m_store->addPaper(paper));
    }
    page->reload();
    EXPECT_FALSE(page->emptyHistoryLabel()->isVisible());
    QStringList shown;
    for (const QPushButton* row : page->paperRows()) {
        if (row->isVisible())
            shown.append(row->text());
    }
    ASSERT_EQ(shown.size(), PrepPage::kShownPapers);
    EXPECT_EQ(shown.first(), QStringLiteral("12月7日 10:00　57/100分　及格　用时61分钟"));
    EXPECT_EQ(shown.last(), QStringLiteral("12月3日 10:00　53/100分　未及格　用时61分钟"));
    screenshot(QStringLiteral("prep-page-history.png"));
}

} // namespace
