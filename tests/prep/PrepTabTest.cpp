// The 备考 tab of the home screen, driven by presses at points of the window.
#include "prep/ExamCountdown.h"
#include "prep/screens/ExamDatePicker.h"
#include "tests/prep/PrepFixture.h"
#include "tests/support/PointerDriver.h"

#include <QCalendarWidget>
#include <QPushButton>

namespace {

using PrepTabTest = PrepScreenTest;

// The three tabs share the 320 px width as 107, 106 and 107 px, and the indicator moves under
// whichever tab is pressed.
TEST_F(PrepTabTest, ThreeEqualTabsEachSelectTheirPage)
{
    EXPECT_EQ(m_home->prepBtn()->text(), QStringLiteral("备考"));
    EXPECT_EQ(m_home->zhinanBtn()->width(), m_home->prepBtn()->width());
    openPrepTab();
    // selectType counts from 0, so the third tab is 2.
    EXPECT_EQ(m_home->selectType(), 2);
    EXPECT_TRUE(m_home->prepBtn()->isSelected());
    EXPECT_FALSE(m_home->zhinanBtn()->isSelected());
    // The third tab starts at 107 + 106 = 213 and is 107 px wide.
    EXPECT_EQ(m_home->btnClickedImg()->geometry(), QRect(213, 34, 107, 2));
    tap(m_home->settingBtn());
    EXPECT_EQ(m_home->scrollView()->contentOffset(), QPoint(320, 0));
    EXPECT_EQ(m_home->btnClickedImg()->geometry(), QRect(107, 34, 106, 2));
    // A swipe from the settings page to the left rests on the 备考 page.
    PointerDriver pointer(window());
    // A 200 px drag to the left from offset 320 moves the view one page on, to 640.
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
    // With no date stored yet, the picker opens on the fixed clock's date.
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
    {
        // The longer line still leaves the menu and search buttons clear.
        const QLabel* line = m_home->titleLabels()->findChildren<QLabel*>().last();
        const int textWidth = QFontMetrics(line->font()).horizontalAdvance(line->text());
        // A one-pixel-high band as wide as the drawn text, centred where the label is centred,
        // stands for the text.
        const QRect text(line->mapTo(window(), line->rect().center()) - QPoint(textWidth / 2, 0),
                         QSize(textWidth, 1));
        const QWidget* search = m_home->rightBarItem();
        ASSERT_TRUE(search);
        EXPECT_FALSE(text.intersects(QRect(search->mapTo(window(), QPoint()), search->size())));
        // At least 50 px from the window's left edge leaves room for the menu button.
        EXPECT_GE(text.left(), 50);
    }
    screenshot(QStringLiteral("prep-page-with-date.png"));

    // On the day, and after it.
    PrepClock::setSource([] { return QDateTime(QDate(2026, 12, 20), QTime(7, 0)); });
    // reload reads the new clock: on the exam day the page wishes luck, and after it the countdown
    // is empty.
    page->reload();
    EXPECT_EQ(page->countdownLabel()->text(), QStringLiteral("今天考试，加油！"));
    PrepClock::setSource([] { return QDateTime(QDate(2026, 12, 21), QTime(7, 0)); });
    page->reload();
    EXPECT_EQ(page->countdownLabel()->text(), QString());
}

TEST_F(PrepTabTest, ThePickerClearsTheDateOrLeavesItAsItWas)
{
    // Stored before the page opens, so the first reload already counts 78 days from the fixed
    // clock's day.
    ASSERT_TRUE(m_store->setExamDate(subject(), QDate(2027, 3, 1)));
    openPrepTab();
    PrepPage* page = m_home->prepPage();
    page->reload();
    EXPECT_EQ(page->countdownLabel()->text(), QStringLiteral("距考试还有78天"));

    tap(page->setDateButton());
    ASSERT_TRUE(page->datePicker());
    EXPECT_EQ(page->datePicker()->calendar()->selectedDate(), QDate(2027, 3, 1));
    key(Qt::Key_Down);
    // Cancel closes the picker and drops the week's move, so the stored date stays as it was.
    tap(page->datePicker()->cancelButton());
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->datePicker());
    EXPECT_EQ(m_store->examDate(subject()), QDate(2027, 3, 1));

    tap(page->setDateButton());
    ASSERT_TRUE(page->datePicker());
    // Clearing removes the stored date, and both the page and the title go back to their no-date
    // text.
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
    EXPECT_FALSE(page->trendChart()->isVisible());
    for (int day = 1; day <= 7; ++day) {
        PaperRecord paper;
        paper.subject = subject();
        paper.handedIn = QDateTime(QDate(2026, 12, day), QTime(10, 0));
        paper.questions = 100;
        // Paper n scores 50 + n, so the newest scores 57 and the oldest 51; the one scoring 55
        // equals the pass line and is shown as a pass.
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
    // The last row listed is the third newest, so kShownPapers must be 3.
    ASSERT_EQ(shown.size(), PrepPage::kShownPapers);
    // The time taken to the second: 3601 s is not rounded up to 61 minutes.
    EXPECT_EQ(shown.first(), QStringLiteral("12月7日 10:00　57/100分　及格　用时60分1秒"));
    EXPECT_EQ(shown.last(), QStringLiteral("12月5日 10:00　55/100分　及格　用时60分1秒"));
    // The trend holds every paper, oldest first, against the pass line.
    const QList<QPointF> points = page->trendChart()->scores()->points();
    ASSERT_EQ(points.size(), 7);
    EXPECT_EQ(points.first(), QPointF(1, 51));
    EXPECT_EQ(points.last(), QPointF(7, 57));
    EXPECT_EQ(page->trendChart()->passLine()->points().first().y(), 55);
    EXPECT_TRUE(page->trendChart()->isVisible());
    screenshot(QStringLiteral("prep-page-history.png"));
}

TEST_F(PrepTabTest, AnExamDateTheStoreRefusesIsToldAndNotShown)
{
    // The store refuses every insert into examDate, so confirming a date fails.
    refuseInStore(QStringLiteral("examDate"), QStringLiteral("insert"));
    openPrepTab();
    PrepPage* page = m_home->prepPage();
    tap(page->setDateButton());
    ExamDatePicker* picker = page->datePicker();
    ASSERT_TRUE(picker);
    key(Qt::Key_Down);
    tap(picker->confirmButton());
    QCoreApplication::processEvents();
    // The failure is shown in an alert, and the page keeps its no-date text instead of showing a
    // date that was not saved.
    EXPECT_EQ(alertMessage(), QStringLiteral("考试日期没有保存，请稍后再试"));
    EXPECT_EQ(page->countdownLabel()->text(), ExamCountdown::invitation());
    EXPECT_TRUE(page->examDateLabel()->text().isEmpty());
    EXPECT_FALSE(m_store->examDate(subject()));
}

} // namespace
