// 全真模考 from the 备考 page: the start screen, the timed paper, the report
// and the history, driven by presses at points of the window.
#include "prep/screens/MockExamStartViewController.h"
#include "prep/screens/PaperReportViewController.h"
#include "prep/screens/TimedExamViewController.h"
#include "presentation/NormalSelectView.h"
#include "presentation/QuestionViewController.h"
#include "presentation/SelectView.h"
#include "shell/Theme.h"
#include "tests/prep/ExamRoomBank.h"
#include "tests/prep/PrepFixture.h"
#include "tests/support/ServiceUser.h"

#include <QPushButton>

namespace {

// The paper's eight questions get their share of a 150-minute, 120-question exam.
constexpr int kPaperSeconds = 10 * 60;

// Six single-answer questions (answer B) and a shared-stem pair (C, A) in
// chapter 2 "阴阳"; two essay questions in chapter 3, which no marked paper takes.
class PrepExamTest : public PrepScreenTest {
protected:
    BankContent bank() const override { return examRoomBank(QStringLiteral("A")); }

    MockExamStartViewController* openStart()
    {
        openPrepTab();
        tap(m_home->prepPage()->mockExamButton());
        QCoreApplication::processEvents();
        auto* start = qobject_cast<MockExamStartViewController*>(top());
        // The paper is drawn off the main thread.
        for (int wait = 0; start && wait < 200 && start->paper().isEmpty(); ++wait)
            QTest::qWait(10);
        return start;
    }
    TimedExamViewController* startExam()
    {
        MockExamStartViewController* start = openStart();
        EXPECT_TRUE(start);
        if (!start)
            return nullptr;
        tap(start->startButton());
        QCoreApplication::processEvents();
        return qobject_cast<TimedExamViewController*>(top());
    }
};

TEST_F(PrepExamTest, ANewUsersFirstPaperIsTheDefaultOneWithItsSettings)
{
    MockExamStartViewController* start = openStart();
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->unitButtons().isEmpty()) << "a bank of one unit offers no choice";
    EXPECT_EQ(start->summaryLabel()->text(),
              QStringLiteral("共8题 · 限时10分钟 · 满分8分 · 及格线5分"));
    screenshot(QStringLiteral("prep-exam-start.png"));
    tap(start->moreMinutesButton());
    tap(start->lowerPassButton());
    EXPECT_EQ(start->summaryLabel()->text(),
              QStringLiteral("共8题 · 限时11分钟 · 满分8分 · 及格线5分")); // 55% of 8 rounds up
    EXPECT_EQ(m_store->examRoomSettings(subject()), (ExamRoomSettings{160, 55}));
    int essays = 0;
    for (const QuestionPtr& question : start->paper())
        essays += question->categoryTypeId == u"12" ? 1 : 0;
    EXPECT_EQ(essays, 0);

    tap(start->startButton());
    QCoreApplication::processEvents();
    auto* exam = qobject_cast<TimedExamViewController*>(top());
    ASSERT_TRUE(exam);
    EXPECT_EQ(exam->countdownLabel()->text(), QStringLiteral("11:00"));
    tap(exam->handInButton());
    EXPECT_EQ(alertMessage(), QStringLiteral("还有8题未答，确定交卷吗？"));
    pressAlertButton(0);
    EXPECT_EQ(top(), exam) << "取消 keeps the paper going";

    // In a shared-stem (A3) question two choices can be ticked, as in practice.
    while (shown(exam)->categoryTypeId != u"3" && exam->index() + 1 < exam->paper().size())
        tap(exam->nextButton());
    ASSERT_EQ(shown(exam)->categoryTypeId, u"3");
    choose(exam, QStringLiteral("A"));
    choose(exam, QStringLiteral("C"));
    EXPECT_EQ(shown(exam)->currentAnswer, QStringLiteral("A,C"));
}

// The practice screen's keys on the paper: letters and digits choose options,
// arrows turn pages, nothing under the answer card, Escape asks before leaving.
TEST_F(PrepExamTest, ThePracticeKeysChooseAndTurnPagesOnThePaper)
{
    TimedExamViewController* exam = startExam();
    ASSERT_TRUE(exam);
    const QuestionPtr first = shown(exam);
    key(Qt::Key_B);
    EXPECT_EQ(first->currentAnswer, QStringLiteral("B"));
    key(Qt::Key_Right);
    EXPECT_EQ(exam->index(), 1);
    key(Qt::Key_3);
    EXPECT_EQ(shown(exam)->currentAnswer, QStringLiteral("C"));
    key(Qt::Key_Left);
    EXPECT_EQ(shown(exam), first);

    tap(exam->cardButton());
    ASSERT_TRUE(exam->answerCard());
    key(Qt::Key_A);
    key(Qt::Key_Right);
    EXPECT_EQ(first->currentAnswer, QStringLiteral("B")) << "the card covers the options";
    EXPECT_EQ(exam->index(), 0);
    tap(exam->answerCard()->closeButton());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    key(Qt::Key_Escape);
    EXPECT_EQ(alertMessage(), TimedExamViewController::kLeaveMessage);
    pressAlertButton(0);
    EXPECT_EQ(top(), exam) << "取消 keeps the paper going";
}

TEST_F(PrepExamTest, VerdictsStayHiddenAndAtZeroThePaperIsHandedInAndReported)
{
    TimedExamViewController* exam = startExam();
    ASSERT_TRUE(exam);
    // The first question right, the second wrong and then changed to right,
    // the third wrong; the rest unanswered.
    const QuestionPtr first = shown(exam);
    choose(exam, first->answer);
    EXPECT_EQ(first->currentAnswer, first->answer);
    EXPECT_FALSE(exam->questionView()->okBtn()->isVisible()) << "no confirming, no verdict";
    EXPECT_FALSE(first->isShowAnswer);
    tap(exam->nextButton());
    const QuestionPtr second = shown(exam);
    const QString wrongLetter = second->answer == u"A" ? QStringLiteral("B") : QStringLiteral("A");
    choose(exam, wrongLetter);
    screenshot(QStringLiteral("prep-exam-question.png"));
    tap(exam->preButton());
    EXPECT_EQ(shown(exam), first) << "上一题 works";
    tap(exam->nextButton());
    choose(exam, second->answer);
    tap(exam->nextButton());
    const QuestionPtr third = shown(exam);
    choose(exam, third->answer == u"A" ? QStringLiteral("B") : QStringLiteral("A"));
    EXPECT_FALSE(exam->questionView()->answerLab()->isVisible());

    // The answer card: answered or not, never right or wrong; a cell goes to its question.
    tap(exam->cardButton());
    ExamAnswerCard* card = exam->answerCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->tallyLabel()->text(), QStringLiteral("已答3题 · 未答5题 · 标记0题"));
    ASSERT_EQ(card->cells().size(), 8);
    screenshot(QStringLiteral("prep-exam-card.png"));
    tap(card->cells().at(0));
    QCoreApplication::processEvents();
    EXPECT_FALSE(exam->answerCard());
    EXPECT_EQ(shown(exam), first);

    // Ten minutes before the end the countdown is red; at zero the paper goes in.
    PrepClock::setSource([] { return kNow.addSecs(kPaperSeconds - 200); });
    exam->tick();
    EXPECT_EQ(exam->countdownLabel()->text(), QStringLiteral("03:20"));
    EXPECT_TRUE(exam->countdownLabel()->styleSheet().contains(QStringLiteral("#D93A2B"),
                                                              Qt::CaseInsensitive))
        << "red under five minutes";
    EXPECT_EQ(alertMessage(), QStringLiteral("距交卷还有5分钟"));
    pressAlertButton(0);
    PrepClock::setSource([] { return kNow.addSecs(kPaperSeconds + 30); });
    QPointer<PaperReportViewController> report;
    for (int wait = 0; wait < 100 && !report; ++wait) {
        QTest::qWait(50);
        report = qobject_cast<PaperReportViewController*>(top());
    }
    ASSERT_TRUE(report) << "handed in by itself";
    EXPECT_EQ(report->scoreLabel()->text(), QStringLiteral("2分 / 8分"));
    EXPECT_EQ(report->verdictLabel()->text(), QStringLiteral("未及格（及格线5分）"));
    EXPECT_EQ(report->countsLabel()->text(),
              QStringLiteral("答对2题 · 答错1题 · 未答5题 · 用时10分0秒"));
    EXPECT_TRUE(report->tableLines().contains(QStringLiteral("阴阳　2/8")));
    screenshot(QStringLiteral("prep-exam-report.png"));

    // The bank holds the verdicts; the store holds the paper.
    const QList<PaperRecord> papers = m_store->papers(subject());
    ASSERT_EQ(papers.size(), 1);
    EXPECT_EQ(papers.first().right, 2);
    EXPECT_EQ(papers.first().timeUsed, kPaperSeconds);

    // 查看错题: exactly the wrong and unanswered questions, verdicts shown.
    tap(report->wrongButton());
    QCoreApplication::processEvents();
    ASSERT_TRUE(qobject_cast<QuestionViewController*>(top()));
    QStringList listed;
    for (const QuestionPtr& question : shownRun().questionArray()) {
        listed.append(question->medicalId);
        EXPECT_TRUE(question->isShowAnswer);
    }
    EXPECT_EQ(listed.size(), 6);
    EXPECT_FALSE(listed.contains(first->medicalId));
    EXPECT_FALSE(listed.contains(second->medicalId));
    EXPECT_TRUE(listed.contains(third->medicalId));

    // Back on the 备考 page the paper is in the history and opens its report.
    window()->rootViewController()->popViewController();
    window()->rootViewController()->popViewController();
    QCoreApplication::processEvents();
    ASSERT_EQ(top(), m_home);
    const QPushButton* row = m_home->prepPage()->paperRows().first();
    ASSERT_TRUE(row->isVisible());
    EXPECT_TRUE(row->text().contains(QStringLiteral("2/8分　未及格　用时10分钟")));
    const QList<QPointF> points = m_home->prepPage()->trendChart()->scores()->points();
    ASSERT_EQ(points.size(), 1) << "the chart has the paper's point";
    EXPECT_EQ(points.first().y(), 25);
    screenshot(QStringLiteral("prep-history-chart.png"));
    tap(row);
    QCoreApplication::processEvents();
    auto* again = qobject_cast<PaperReportViewController*>(top());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->countsLabel()->text(),
              QStringLiteral("答对2题 · 答错1题 · 未答5题 · 用时10分0秒"));
    EXPECT_TRUE(again->wrongButton()) << "a paper from the history reopens its questions";
}

TEST_F(PrepExamTest, ALeftPaperResumesWithTheTimeLeftOrIsHandedInWhenItRanOut)
{
    TimedExamViewController* exam = startExam();
    ASSERT_TRUE(exam);
    ASSERT_TRUE(m_store->openPaper(subject())) << "the paper is kept from its start";
    const QuestionPtr first = shown(exam);
    choose(exam, first->answer);
    tap(exam->leaveButton());
    EXPECT_EQ(alertMessage(), TimedExamViewController::kLeaveMessage);
    pressAlertButton(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(top(), m_home);

    // Three minutes later the same paper comes back, read again from the
    // store and the bank, with its answer and the time the wall clock leaves.
    PrepClock::setSource([] { return kNow.addSecs(3 * 60); });
    tap(m_home->prepPage()->mockExamButton());
    QCoreApplication::processEvents();
    auto* resumed = qobject_cast<TimedExamViewController*>(top());
    ASSERT_TRUE(resumed) << top()->metaObject()->className() << " open paper "
                         << m_store->openPaper(subject()).has_value();
    EXPECT_EQ(resumed->countdownLabel()->text(), QStringLiteral("07:00"));
    const QuestionPtr again = shown(resumed);
    EXPECT_NE(again, first) << "loaded anew";
    EXPECT_EQ(again->medicalId, first->medicalId);
    EXPECT_EQ(again->currentAnswer, first->answer);
    EXPECT_EQ(resumed->unanswered(), 7);
    tap(resumed->leaveButton());
    pressAlertButton(1);
    QCoreApplication::processEvents();

    // The application closed and started again: the home screen brings the paper back.
    PrepClock::setSource([] { return kNow.addSecs(270); });
    m_app.showHomeScreen();
    m_home = qobject_cast<MainViewController*>(
        window()->rootViewController()->viewControllers().value(0));
    ASSERT_TRUE(m_home);
    for (int wait = 0; wait < 50 && !qobject_cast<TimedExamViewController*>(top()); ++wait)
        QTest::qWait(10);
    auto* restarted = qobject_cast<TimedExamViewController*>(top());
    ASSERT_TRUE(restarted);
    EXPECT_EQ(restarted->countdownLabel()->text(), QStringLiteral("05:30"));
    tap(restarted->leaveButton());
    pressAlertButton(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(top(), m_home);
    openPrepTab();

    // Its time runs out while it is away: the next tap hands it in.
    PrepClock::setSource([] { return kNow.addSecs(200 * 60); });
    tap(m_home->prepPage()->mockExamButton());
    QPointer<PaperReportViewController> report;
    for (int wait = 0; wait < 100 && !report; ++wait) {
        QTest::qWait(20);
        report = qobject_cast<PaperReportViewController*>(top());
    }
    ASSERT_TRUE(report);
    EXPECT_EQ(report->countsLabel()->text(),
              QStringLiteral("答对1题 · 答错0题 · 未答7题 · 用时10分0秒"));
    EXPECT_FALSE(m_store->openPaper(subject())) << "handed in once";
    EXPECT_EQ(m_store->papers(subject()).size(), 1);
}

TEST_F(PrepExamTest, AtNightThePaperIsDarkAndTheBarComesBackBlue)
{
    m_app.setIsNightOn(true);
    TimedExamViewController* exam = startExam();
    ASSERT_TRUE(exam);
    choose(exam, QStringLiteral("A"));
    EXPECT_EQ(exam->view()->palette().color(QPalette::Window), QColor(0x08, 0x0C, 0x10));
    screenshot(QStringLiteral("prep-exam-question-night.png"));
    tap(exam->leaveButton());
    pressAlertButton(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(top(), m_home);
    EXPECT_EQ(window()->rootViewController()->navigationBar()->palette().color(QPalette::Window),
              Theme::night().barTint)
        << "the home screen is dark at night too";
    m_app.setIsNightOn(false);
    EXPECT_EQ(window()->rootViewController()->navigationBar()->palette().color(QPalette::Window),
              QColor(0x0F, 0x47, 0xAC));
}

// The 备考 page, the start screen and the report take the practice screen's
// night colours; back home the bar keeps the night slate of every screen.
TEST_F(PrepExamTest, AtNightTheExamRoomsScreensAreDark)
{
    m_app.setIsNightOn(true);
    const Palette& night = Theme::night();
    const auto text = [](const QWidget* widget) {
        return widget->palette().color(QPalette::WindowText);
    };
    const auto bar = [this] {
        return window()->rootViewController()->navigationBar()->palette().color(QPalette::Window);
    };
    // The start screen first: the page takes the night colours when it shows again.
    MockExamStartViewController* start = openStart();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->view()->palette().color(QPalette::Window), night.groupedBackground);
    EXPECT_EQ(text(start->summaryLabel()), night.bodyText);
    EXPECT_EQ(bar(), night.questionBarTint);
    screenshot(QStringLiteral("prep-exam-start-night.png"));
    window()->rootViewController()->popViewController();
    QCoreApplication::processEvents();
    ASSERT_EQ(top(), m_home);
    EXPECT_EQ(bar(), night.barTint);

    PrepPage* page = m_home->prepPage();
    EXPECT_EQ(page->palette().color(QPalette::Window), night.groupedBackground);
    EXPECT_EQ(text(page->countdownLabel()), night.accent);
    EXPECT_EQ(text(page->emptyHistoryLabel()), night.secondaryText);
    screenshot(QStringLiteral("prep-page-no-date-night.png"));
    ASSERT_TRUE(m_store->setExamDate(subject(), QDate(2026, 12, 20)));
    page->reload();
    EXPECT_EQ(page->countdownLabel()->text(), QStringLiteral("距考试还有7天"));
    EXPECT_EQ(text(page->countdownLabel()), night.alertText);
    screenshot(QStringLiteral("prep-page-with-date-night.png"));

    tap(page->mockExamButton());
    QCoreApplication::processEvents();
    start = qobject_cast<MockExamStartViewController*>(top());
    ASSERT_TRUE(start);
    for (int wait = 0; wait < 200 && start->paper().isEmpty(); ++wait)
        QTest::qWait(10);
    tap(start->startButton());
    QCoreApplication::processEvents();
    auto* exam = qobject_cast<TimedExamViewController*>(top());
    ASSERT_TRUE(exam);
    choose(exam, shown(exam)->answer);
    tap(exam->handInButton());
    pressAlertButton(1);
    QPointer<PaperReportViewController> report;
    for (int wait = 0; wait < 100 && !report; ++wait) {
        QTest::qWait(20);
        report = qobject_cast<PaperReportViewController*>(top());
    }
    ASSERT_TRUE(report);
    EXPECT_EQ(report->verdictLabel()->text(), QStringLiteral("未及格（及格线5分）"));
    EXPECT_EQ(report->view()->palette().color(QPalette::Window), night.groupedBackground);
    EXPECT_EQ(text(report->countsLabel()), night.bodyText);
    EXPECT_EQ(text(report->verdictLabel()), night.alertText);
    EXPECT_EQ(bar(), night.questionBarTint);
    screenshot(QStringLiteral("prep-exam-report-night.png"));

    window()->rootViewController()->popViewController();
    QCoreApplication::processEvents();
    ASSERT_EQ(top(), m_home);
    EXPECT_EQ(bar(), night.barTint);
    EXPECT_TRUE(page->trendChart()->isVisible());
    EXPECT_EQ(page->trendChart()->chart()->backgroundBrush().color(), night.background);
    EXPECT_TRUE(page->paperRows().first()->text().startsWith(QStringLiteral("12月13日 09:30")));
    screenshot(QStringLiteral("prep-history-chart-night.png"));
    m_app.setIsNightOn(false);
}

// The store refuses the exam room's settings and the paper under way: the
// paper can still be sat, and the candidate knows it cannot be resumed.
TEST_F(PrepExamTest, StartSettingsAndAPaperTheStoreRefusesAreTold)
{
    refuseInStore(QStringLiteral("examRoom"), QStringLiteral("insert"));
    refuseInStore(QStringLiteral("openPaper"), QStringLiteral("insert"));
    MockExamStartViewController* start = openStart();
    ASSERT_TRUE(start);
    tap(start->moreMinutesButton());
    EXPECT_EQ(alertMessage(), QStringLiteral("考试时长和及格线没有保存，请稍后再试"));
    pressAlertButton(0);
    EXPECT_EQ(m_store->examRoomSettings(subject()), ExamRoomSettings());

    tap(start->startButton());
    QCoreApplication::processEvents();
    EXPECT_TRUE(qobject_cast<TimedExamViewController*>(top()));
    EXPECT_EQ(alertMessage(), QStringLiteral("试卷没有保存：离开考场后将无法继续这份试卷"));
    EXPECT_FALSE(m_store->openPaper(subject()));
}

// A hand-in sends the paper on to the other devices at once.
TEST_F(PrepExamTest, AHandInSyncsAtOnce)
{
    int runs = 0;
    session().syncController().setAccess(
        {QStringLiteral("http://127.0.0.1:%1").arg(freeLocalPort()),
         [&runs](QObject*, std::function<void(QString)> done) {
             ++runs;
             done(QString(64, QLatin1Char('0')));
         }});
    // Access given: one run at once (offline: nothing listens there).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return runs == 1 && !session().syncController().status().running; }, 30000));
    TimedExamViewController* exam = startExam();
    ASSERT_TRUE(exam);
    choose(exam, shown(exam)->answer);
    QTest::qWait(50);
    ASSERT_EQ(runs, 1) << "answering on the paper syncs nothing yet";

    tap(exam->handInButton());
    pressAlertButton(1); // hand in with questions unanswered
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qobject_cast<PaperReportViewController*>(top()) != nullptr; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 2; }, 30000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !session().syncController().status().running; }, 30000));
}

// The store refuses the answers and then the handed-in paper: the answers'
// loss is told once, and the report comes with what was not saved.
TEST_F(PrepExamTest, AnswersAndAHandInTheStoreRefusesAreTold)
{
    TimedExamViewController* exam = startExam();
    ASSERT_TRUE(exam);
    refuseInStore(QStringLiteral("openPaperQuestion"), QStringLiteral("update"));
    refuseInStore(QStringLiteral("paper"), QStringLiteral("insert"));
    choose(exam, shown(exam)->answer);
    // Written off the main thread as it is chosen; the refusal comes back.
    exam->waitForSaved();
    QCoreApplication::processEvents();
    EXPECT_EQ(alertMessage(), QStringLiteral("答案没有保存：离开考场后将无法找回"));
    exam->tick();
    exam->waitForSaved();
    QCoreApplication::processEvents();
    EXPECT_EQ(AlertView::visibleAlerts(window()).size(), 1) << "told once, not at every tick";
    pressAlertButton(0);

    tap(exam->handInButton());
    pressAlertButton(1); // hand in with questions unanswered
    QPointer<PaperReportViewController> report;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (report = qobject_cast<PaperReportViewController*>(top())) != nullptr; },
        10000));
    EXPECT_EQ(report->scoreLabel()->text(), QStringLiteral("1分 / 8分"));
    EXPECT_EQ(alertMessage(), QStringLiteral("这次交卷的成绩没有保存"));
    screenshot(QStringLiteral("refused-hand-in.png"));
    EXPECT_TRUE(m_store->papers(subject()).isEmpty());
}

} // namespace
