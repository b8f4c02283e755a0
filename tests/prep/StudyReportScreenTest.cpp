// 学习报告, opened from the 备考 page by presses at points of the window.
#include "prep/ReviewSchedule.h"
#include "prep/screens/ChapterProgressChart.h"
#include "prep/screens/StudyDaysChart.h"
#include "prep/screens/StudyReportViewController.h"
#include "tests/prep/PrepFixture.h"
#include "tests/prep/StudyLogFixture.h"

#include "platform/ScrollView.h"

#include <QPushButton>

namespace {

// Overrides bank() so the screen fixture is given the study-log bank instead of its own.
class StudyReportScreenTest : public PrepScreenTest {
protected:
    BankContent bank() const override { return StudyLogFixture::bank(); }

    // Opens 备考, presses 学习报告 and waits for the numbers.
    StudyReportViewController* openReport()
    {
        openPrepTab();
        PrepPage* page = m_home->prepPage();
        page->reload();
        EXPECT_EQ(page->reportButton()->text(), QStringLiteral("学习报告"));
        tap(page->reportButton());
        // top() is the controller shown after the tap. A failed cast returns null, and each
        // caller's ASSERT_TRUE stops the test on it.
        auto* report = qobject_cast<StudyReportViewController*>(top());
        if (!report)
            return nullptr;
        // Waits up to ten seconds for loaded(), then runs pending events so the labels hold the
        // loaded numbers before they are read.
        EXPECT_TRUE(QTest::qWaitFor([report] { return report->loaded(); }, 10000));
        QCoreApplication::processEvents();
        return report;
    }
};

TEST_F(StudyReportScreenTest, TheReportShowsTheLogsNumbersInChartsAndText)
{
    // The screen fixture's clock must equal the log's now(), or the 12-13 answers would not be
    // today's.
    ASSERT_EQ(kNow, StudyLogFixture::now());
    StudyLogFixture::writeLog(*m_store, subject());
    // 12-17 is four days after 12-13, which gives the 距考试4天 in the target line.
    ASSERT_TRUE(m_store->setExamDate(subject(), QDate(2026, 12, 17)));
    StudyReportViewController* report = openReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->title(), QStringLiteral("学习报告"));

    EXPECT_EQ(report->streakLabel()->text(), QStringLiteral("连续学习4天"));
    EXPECT_EQ(report->targetLabel()->text(), QStringLiteral("每日目标2题（还有8题，距考试4天）"));
    EXPECT_EQ(report->progressLabel()->text(), QStringLiteral("今日已完成2/2题"));
    // Eight answers, seven of them marked (the 12-12 one is not), four right: 4/7 rounds to 57%.
    // The answers fall on five distinct days.
    EXPECT_EQ(report->daysSummaryLabel()->text(), QStringLiteral("共答题8道 正确率57% 学习5天"));
    EXPECT_EQ(report->missingLabel()->text(),
              QStringLiteral("另有1道答过的题已不在当前题库中，未计入章节"));
    EXPECT_TRUE(report->missingLabel()->isVisible());
    EXPECT_FALSE(report->weakPointsLabel()->isVisible()) << "the bank has no 考点";

    // The last five bars: 12-09 to 12-13; the accuracy line skips 12-12, which has no marks.
    const StudyDaysChart* days = report->daysChart();
    // One bar per shown day, with index 29 as 12-13, so indices 25 to 29 are 12-09 to 12-13.
    ASSERT_EQ(days->answered()->count(), 30);
    QList<qreal> lastFive;
    for (int i = 25; i < 30; ++i)
        lastFive.append(days->answered()->at(i));
    EXPECT_EQ(lastFive, (QList<qreal>{0, 1, 2, 1, 2}));
    // x is the bar index. 12-01 is twelve days before index 29, which makes it 17. Index 28
    // (12-12) is absent because that day has no marked answer.
    EXPECT_EQ(days->accuracy()->points(),
              (QList<QPointF>{{17, 50}, {26, 100}, {27, 50}, {29, 50}}));
    EXPECT_EQ(days->accessibleDescription(),
              QStringLiteral("12月1日 答题2道 正确率50%\n12月10日 答题1道 正确率100%\n"
                             "12月11日 答题2道 正确率50%\n12月12日 答题1道 正确率—\n"
                             "12月13日 答题2道 正确率50%"));

    const ChapterProgressChart* chapters = report->chapterChart();
    // 阴阳 has questions 1 and 2 practised of 4, and 五行 has 5, 6 and 7 of 6. Accuracy is 2 right of
    // 4 marked for 阴阳 and 2 of 2 for 五行, since question 6's answer is unmarked.
    EXPECT_EQ(chapters->practisedPercents(), (QList<qreal>{50, 50}));
    EXPECT_EQ(chapters->accuracyPercents(), (QList<qreal>{50, 100}));
    EXPECT_EQ(chapters->accessibleDescription(),
              QStringLiteral("阴阳 已练2/4题 正确率50%\n五行 已练3/6题 正确率100%"));
    screenshot(QStringLiteral("study-report-day.png"));
}

TEST_F(StudyReportScreenTest, AtNightTheReportIsDarkAndWithoutADateItInvitesOne)
{
    // Night mode is on before the report opens, and it is turned off again at the end so later
    // tests start in day mode.
    m_app.setIsNightOn(true);
    StudyLogFixture::writeLog(*m_store, subject());
    StudyReportViewController* report = openReport();
    ASSERT_TRUE(report);
    const Palette& night = Theme::night();
    EXPECT_EQ(report->view()->palette().color(QPalette::Window), night.groupedBackground);
    EXPECT_EQ(report->streakLabel()->palette().color(QPalette::WindowText), night.bodyText);
    EXPECT_EQ(report->daysChart()->chart()->backgroundBrush().color(), night.background);
    // No exam date is set in this test, so the target line asks for one and the progress label is
    // hidden.
    EXPECT_EQ(report->targetLabel()->text(), QStringLiteral("设置考试日期后，这里给出每日目标"));
    EXPECT_FALSE(report->progressLabel()->isVisible());
    screenshot(QStringLiteral("study-report-night.png"));
    window()->rootViewController()->popViewController();
    QCoreApplication::processEvents();
    m_app.setIsNightOn(false);
}

// The fixture bank with 考点 on questions 1 and 2.
class WeakPointsScreenTest : public StudyReportScreenTest {
protected:
    // Tags questions 1 and 2 with one 考点 each. Each row pairs a question id with a point name, and
    // the third field is the same in both rows.
    BankContent bank() const override
    {
        BankContent content = StudyLogFixture::bank();
        content.points = {{QStringLiteral("1"), QStringLiteral("脏腑"), QStringLiteral("1")},
                          {QStringLiteral("2"), QStringLiteral("经络"), QStringLiteral("1")}};
        return content;
    }

    // Logs `count` answers to one question, one a day from 12-01 at 10:00. The first `wrong` of
    // them are Wrong and the rest Right.
    void answer(int question, int count, int wrong)
    {
        QList<AnswerRecord> log;
        for (int i = 0; i < count; ++i)
            log.append({QDateTime(QDate(2026, 12, 1 + i), QTime(10, 0)), subject(),
                        QString::number(question), QStringLiteral("A"),
                        i < wrong ? AnswerRecord::Verdict::Wrong : AnswerRecord::Verdict::Right});
        ASSERT_TRUE(ReviewSchedule::record(*m_store, log));
    }
};

TEST_F(WeakPointsScreenTest, TheWeakestPointsCloseTheReportByDayAndNight)
{
    // 脏腑 (question 1) has 5 answers with 2 wrong, so it is the only point that qualifies.
    answer(1, 5, 2);
    answer(2, 4, 4); // one answer short of counting
    // The same report is opened by day and then by night. Each pass pops it, so the next tap opens
    // a new one.
    for (const bool night : {false, true}) {
        m_app.setIsNightOn(night);
        StudyReportViewController* report = openReport();
        ASSERT_TRUE(report);
        QLabel* points = report->weakPointsLabel();
        ASSERT_TRUE(points->isVisible());
        EXPECT_EQ(points->text(), QStringLiteral("脏腑 · 答错 2 / 共 5 次"));
        EXPECT_EQ(points->palette().color(QPalette::WindowText),
                  (night ? Theme::night() : Theme::day()).bodyText);
        // The list lies below the chapter chart and inside the scroll content. Scrolling to the
        // maximum offset must therefore bring all of it into view.
        EXPECT_GE(points->y(), report->chapterChart()->geometry().bottom());
        EXPECT_LE(points->geometry().bottom(), report->scrollView()->contentView()->height())
            << "the page scrolls down to the list";
        ScrollView* page = report->scrollView();
        page->setContentOffset(QPoint(0, page->maximumOffset().y()));
        EXPECT_TRUE(points->visibleRegion().boundingRect().height() >= points->height())
            << "scrolled to the end, the whole list is in sight";
        screenshot(night ? QStringLiteral("study-report-points-night.png")
                         : QStringLiteral("study-report-points-day.png"));
        window()->rootViewController()->popViewController();
        QCoreApplication::processEvents();
    }
    m_app.setIsNightOn(false);
}

TEST_F(WeakPointsScreenTest, ALineSaysSoWhileNoPointIsAnsweredFiveTimes)
{
    // Four answers with one wrong fall below five, so no point counts. The bank has points, so the
    // label stays visible with the invitation.
    answer(1, 4, 1);
    StudyReportViewController* report = openReport();
    ASSERT_TRUE(report);
    ASSERT_TRUE(report->weakPointsLabel()->isVisible());
    EXPECT_EQ(report->weakPointsLabel()->text(),
              QStringLiteral("还没有薄弱考点：考点的题答满5次、有答错后列在这里"));
}

} // namespace
