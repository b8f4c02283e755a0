// Practice runs through the real window: each screen walks the run it was
// opened on, whatever order the list, the layout and the user's presses come
// in; keys under an alert; a mock paper's locked answers and its hand-in.
#include "engine/ExamModel.h"
#include "platform/AlertView.h"
#include "platform/ImageButton.h"
#include "presentation/NormalSelectView.h"
#include "presentation/NoteBookViewController.h"
#include "presentation/PracticeLauncher.h"
#include "presentation/QuestionViewController.h"
#include "tests/presentation/PracticeFixture.h"
#include "tests/support/PointerDriver.h"
#include "tests/support/TestBank.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Helpers for driving practice screens on the fixture's stack and for reading back the tQue table
// of the bank in use.
class PracticeRunsTest : public PracticeScreenTest {
protected:
    // Each case works on a bank of its own.
    void freshBank(const BankContent& content)
    {
        // The static counter gives each call a new path (runs_bank1, runs_bank2, …), so the cases
        // inside one test start from separate banks and cannot see each other's verdicts or stars.
        static int number = 0;
        m_session->dbModel().saveCurrentDBPath(QStringLiteral("runs_bank%1").arg(++number));
        install(content);
    }
    QString marked()
    {
        // Ids of questions holding any verdict, sorted by their integer value so that "11" comes
        // after "2", and joined with commas, for example "1,11,12".
        return value(QStringLiteral("select group_concat(queId) from (select queId from tQue "
                                    "where userStatus is not null order by cast(queId as "
                                    "integer))"));
    }
    QString favourites()
    {
        // Starred ids, left unsorted, because every check expects at most one id.
        return value(QStringLiteral("select group_concat(queId) from tQue where userFav = '1'"));
    }
    QuestionViewController* top()
    {
        // Null when the top controller is not a practice screen, for example once the last one has
        // been popped; callers test for this.
        return qobject_cast<QuestionViewController*>(m_stack->topViewController());
    }
    QString shownId(QuestionViewController* screen)
    {
        // Gives an empty string when there is no screen or it shows no question, so comparing with
        // an id fails without a crash.
        return screen && screen->shownQuestion() ? screen->shownQuestion()->medicalId : QString();
    }
    void swipeLeft()
    {
        PointerDriver pointer(&m_window);
        // Drags from x 280 to x 40 in 12 steps, moving right to left, which is the swipe that
        // steps to the next question.
        pointer.drag(QPoint(280, 300), QPoint(40, 305), 12);
    }
    // Waits until the screen's run has its list.
    static bool listed(QuestionViewController* screen)
    {
        // False when the screen is null or its run is still loading after 10 seconds.
        return screen && QTest::qWaitFor([screen] { return !screen->model().isLoading(); }, 10000);
    }
    // Waits until no loading thread has anything left to hand over.
    void settle()
    {
        // Every practice screen on the stack is polled, including those below the top, because a
        // run left behind can still be loading.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                for (ViewController* screen : m_stack->viewControllers()) {
                    auto* practice = qobject_cast<QuestionViewController*>(screen);
                    if (practice && practice->model().isLoading())
                        return false;
                }
                return true;
            },
            10000));
        // The extra 50 ms lets events posted as a load ends run before the test reads the screen
        // or the bank.
        QTest::qWait(50);
    }
    void walkTo(int questions)
    {
        // Taps next questions − 1 times, so walkTo(2) moves from the first question to the second.
        for (int i = 1; i < questions; ++i)
            tap(top()->nextBtn());
    }
};

// The order in which the list, the view and the user's actions arrive.
enum class Order {
    // The run reports over after its screen is already on the stack.
    OverAfterView,
    // The run finishes before any screen exists, and the screen is built from the finished run.
    OverBeforeView,
    // A left swipe comes while the list is still loading. An earlier chapter 3 run has already
    // been walked and left.
    SwipeBeforeList,
    // A second screen for the same chapter opens before the first has its list.
    SecondScreenBeforeList,
    // A ready-made list opens over a chapter run that is still loading.
    ListSetWhileLoading,
};

struct RunCase {
    const char* name;
    Order order;
    // The id the top screen must show once everything has settled.
    const char* shown;  // the question the top screen shows
    // Ids in the comma-joined, numerically sorted form that marked() returns.
    const char* marked; // questions the bank holds a verdict for afterwards
};

TEST_F(PracticeRunsTest, EachScreenWalksOnlyItsOwnRun)
{
    const RunCase cases[] = {
        {"over after the view", Order::OverAfterView, "1", "1"},
        {"over before the view", Order::OverBeforeView, "1", "1"},
        // An earlier run of chapter 3 was walked to its second question.
        {"a swipe before the list", Order::SwipeBeforeList, "1", "1,11,12"},
        {"a second screen before the list", Order::SecondScreenBeforeList, "1", "1"},
        // Search results opened while chapter 2 still loads.
        {"a list set while a run loads", Order::ListSetWhileLoading, "12", "12"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        freshBank(twoChapters());
        const PracticeLauncher::Chapter yinyang{QStringLiteral("2"), QStringLiteral("阴阳")};
        // Walking chapter 3 to its second question marks 11 and 12 before chapter 2 is opened,
        // which is why this case expects "1,11,12".
        if (c.order == Order::SwipeBeforeList) {
            ASSERT_TRUE(listed(PracticeLauncher::openRun(
                m_stack, m_session, PracticeMode::ChapterPractice, QStringLiteral("五行"), 0,
                {QStringLiteral("3"), QStringLiteral("五行")})));
            walkTo(2);
            tapBack();
        }
        switch (c.order) {
        case Order::OverBeforeView: {
            // The run is started with no screen at all, so over has already fired when the screen
            // is constructed.
            std::unique_ptr<ExamModel> run = PracticeLauncher::startRun(
                m_stack, *m_session, PracticeMode::ChapterPractice, 0, yinyang);
            ASSERT_TRUE(run);
            QSignalSpy over(run.get(), &ExamModel::over);
            ASSERT_TRUE(over.wait(10000));
            auto* screen = new QuestionViewController(m_session, std::move(run));
            m_stack->pushViewController(screen);
            break;
        }
        case Order::SecondScreenBeforeList: {
            // The first screen is kept on the stack, below the second one.
            PracticeLauncher::openRun(m_stack, m_session, PracticeMode::ChapterPractice,
                                      QStringLiteral("阴阳"), 0, yinyang);
            QuestionViewController* second =
                PracticeLauncher::openRun(m_stack, m_session, PracticeMode::ChapterPractice,
                                          QStringLiteral("阴阳"), 0, yinyang);
            // If the second open gives back null, the check falls back to whichever screen is on
            // top.
            ASSERT_TRUE(listed(second ? second : top()));
            break;
        }
        case Order::ListSetWhileLoading: {
            PracticeLauncher::openRun(m_stack, m_session, PracticeMode::ChapterPractice,
                                      QStringLiteral("阴阳"), 0, yinyang);
            // A hand-built question with id 12 and type A1. The list screen shows it as question
            // 1, and it must be the only question marked.
            auto found = std::make_shared<Question>();
            found->medicalId = QStringLiteral("12");
            found->categoryTypeId = QStringLiteral("1");
            found->questionText = QStringLiteral("五行第2题");
            found->queTypeName = QStringLiteral("A1型题");
            found->bigIndex = 1;
            found->answerArray = {QStringLiteral("A.甲"), QStringLiteral("B.乙")};
            PracticeLauncher::openList(m_stack, m_session, {found}, 0, QStringLiteral("搜索"));
            break;
        }
        default: {
            QuestionViewController* screen =
                PracticeLauncher::openRun(m_stack, m_session, PracticeMode::ChapterPractice,
                                          QStringLiteral("阴阳"), 0, yinyang);
            if (c.order == Order::SwipeBeforeList) {
                swipeLeft();
                // The swipe comes before there is a list, so it must not raise the first- or
                // last-question alert.
                EXPECT_EQ(alertCount(), 0) << "nothing steps before the list";
            }
            ASSERT_TRUE(listed(screen));
        }
        }
        settle();

        QuestionViewController* screen = top();
        ASSERT_TRUE(screen);
        EXPECT_EQ(shownId(screen), QLatin1String(c.shown));
        // Every case expects the label for the first question, including the list case, where id
        // 12 is the list's only entry.
        EXPECT_EQ(screen->numberLab()->text(), QStringLiteral("第1题  题型:[A1型题]"));
        EXPECT_EQ(screen->currentQView()->width(), 320) << "laid out at the screen's width";
        EXPECT_EQ(marked(), QLatin1String(c.marked));
        tap(screen->collectBtn());
        // Starring acts only on the shown question; a star on a question from the hidden run would
        // make this comparison fail.
        EXPECT_EQ(favourites(), QLatin1String(c.shown)) << "the star is the shown question's";

        // A screen left behind under the top one never acts on the run.
        tapBack();
        // A practice screen is left below only in the second-screen and list cases. In the other
        // cases top() is not a practice screen and this block is skipped.
        if (QuestionViewController* below = top()) {
            EXPECT_FALSE(below->shownQuestion());
            // Calling the actions directly skips any tap that a hidden screen would never receive.
            // Neither the marks nor the stars may change.
            below->collectBtnAction();
            below->nextBtnAction();
            EXPECT_EQ(marked(), QLatin1String(c.marked));
            EXPECT_EQ(favourites(), QLatin1String(c.shown));
            tapBack();
        }
        // No alert may be left over from any order of arrival.
        EXPECT_EQ(alertCount(), 0);
    }
}

TEST_F(PracticeRunsTest, LeavingBeforeTheListKeepsTheResumePosition)
{
    struct Case {
        PracticeMode mode;
        const char* stored;
    };
    for (const Case& c :
         {Case{PracticeMode::LearningRecord, "7"}, Case{PracticeMode::ChapterPractice, "3"}}) {
        SCOPED_TRACE(modeNumber(c.mode));
        freshBank(twoChapters(10));
        DBPathModel& settings = m_session->dbModel();
        // The stored resume position for category 2 matches the position the run is opened at, so
        // an overwrite shows up as a different value.
        settings.saveCategory(QStringLiteral("2"), QLatin1String(c.stored), QStringLiteral("阴阳"));
        PracticeLauncher::openRun(m_stack, m_session, c.mode, QStringLiteral("阴阳"),
                                  QString::fromLatin1(c.stored).toInt(),
                                  {QStringLiteral("2"), QStringLiteral("阴阳")});
        // Leaving before the list arrives must not save the run's position, which is still unset,
        // over the stored one.
        tapBack(); // before the list has arrived
        // Waiting for the abandoned load to finish lets a late write, if any, reach the settings
        // before the check.
        settle();
        EXPECT_EQ(settings.categoryRecordId(QStringLiteral("2")), QLatin1String(c.stored));

        // Once a question was shown, leaving records where the user is.
        ASSERT_TRUE(listed(PracticeLauncher::openRun(
            m_stack, m_session, c.mode, QStringLiteral("阴阳"),
            QString::fromLatin1(c.stored).toInt(), {QStringLiteral("2"), QStringLiteral("阴阳")})));
        tap(top()->nextBtn());
        // The position is read after one step, and leaving must save exactly that index as text.
        const QString position = QString::number(run().currentIndex());
        tapBack();
        EXPECT_EQ(settings.categoryRecordId(QStringLiteral("2")), position);
    }
}

TEST_F(PracticeRunsTest, PagingThroughAChapterKeepsEarlierRightAnswers)
{
    freshBank(twoChapters(3));
    // Question 1 already holds a right verdict (status 2) with answer A.
    exec(QStringLiteral("update tQue set userStatus = '2', userAnswer = 'A' where queId = 1"));
    practise(PracticeMode::ChapterPractice);
    tap(top()->nextBtn());
    tap(top()->nextBtn());
    // The integer cast keeps the other chapter's higher ids out of the string. Each entry is
    // id:status followed by the answer, or '-' when there is none.
    EXPECT_EQ(value(QStringLiteral("select group_concat(queId || ':' || userStatus || "
                                   "ifnull(userAnswer, '-'), ' ') from (select * from tQue where "
                                   "cast(queId as integer) < 10 order by cast(queId as integer))")),
              QStringLiteral("1:2A 2:1- 3:1-"))
        << "a glance leaves the earlier right answer; questions never answered are marked";
}

TEST_F(PracticeRunsTest, AnAlertHasTheKeyboardWhileItIsUp)
{
    freshBank(twoChapters(2));
    practise(PracticeMode::ChapterPractice);
    tap(top()->nextBtn());
    tap(top()->nextBtn());
    // With two questions, the second tap of next goes past the end and raises the last-question
    // alert.
    ASSERT_EQ(alertMessage(), QStringLiteral("已经是最后一题了"));
    for (int i = 0; i < 3; ++i)
        pressKey(Qt::Key_Space);
    EXPECT_EQ(alertCount(), 1) << "Space presses nothing beneath the alert";
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(alertCount(), 0);
    tap(top()->preBtn());
    tap(top()->preBtn());
    ASSERT_EQ(alertMessage(), QStringLiteral("已经是第一题了"));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(alertCount(), 0);
    pressKey(Qt::Key_Space);
    // The previous button was last pressed by a tap, so Space after the alert has nothing with
    // focus to press.
    EXPECT_EQ(alertCount(), 0) << "a tapped button keeps no focus for Space";
}

TEST_F(PracticeRunsTest, TheNoteEditorWarnsOnceEachTimeTheLimitIsCrossed)
{
    freshBank(twoChapters(2));
    practise(PracticeMode::ChapterPractice);
    tap(top()->recordBtn());
    auto* editor = qobject_cast<NoteBookViewController*>(m_stack->topViewController());
    ASSERT_TRUE(editor);
    tap(editor->noteTextView()->viewport());
    // Each call types count letters into the focused editor.
    const auto type = [&](int count) {
        for (int i = 0; i < count; ++i)
            pressKey(Qt::Key_A);
    };
    // Typing one past the limit crosses it once and gives one warning.
    type(NoteBookViewController::kNoteLimit + 1);
    EXPECT_EQ(alertCount(), 1);
    pressKey(Qt::Key_Return);
    // The text is already past the limit, so five more letters give no new warning. The length
    // check shows the text is kept whole at limit + 6.
    type(5);
    EXPECT_EQ(alertCount(), 0) << "still past the limit: no second warning";
    EXPECT_EQ(editor->noteTextView()->toPlainText().size(), NoteBookViewController::kNoteLimit + 6);
    // Ten deletions bring the text down to limit − 4; typing ten more crosses the limit again at
    // the fifth letter and warns once.
    for (int i = 0; i < 10; ++i)
        pressKey(Qt::Key_Backspace);
    type(10);
    EXPECT_EQ(alertCount(), 1) << "crossing again warns again";
}

TEST_F(PracticeRunsTest, AMockPaperLocksConfirmedAnswersAndIsHandedInUnderTheOverlay)
{
    freshBank(choiceChapter(1, 4)); // keys "A,C" and "B"
    m_session->dbModel().saveTypeSet({{QStringLiteral("1"), QStringLiteral("2")}});
    m_session->dbModel().saveCategorySet({{QStringLiteral("2"), QStringLiteral("1")}});
    QuestionViewController* screen = practise(PracticeMode::MockExam);
    for (int question = 0; question < 2; ++question) {
        const QList<QPointer<SelectView>>& rows =
            screen->qView()->choiceView()->selectCtrl()->selectArray;
        ASSERT_EQ(rows.size(), 4);
        tap(rows[0]);
        tap(screen->qView()->okBtn());
        // Tapping another row after confirming must leave the answer at A.
        tap(rows[1]);
        EXPECT_EQ(screen->shownQuestion()->currentAnswer, u"A") << "a confirmed answer is final";
        tap(screen->nextBtn());
    }
    ASSERT_EQ(screen->nextBtn()->text(), QStringLiteral("交卷"));
    // The overlay is checked right after the hand-in tap, before the result alert appears.
    EXPECT_TRUE(screen->backView()->isVisible()) << "the busy overlay covers the hand-in";
    ASSERT_TRUE(QTest::qWaitFor([&] { return alertCount() > 0; }, 10000));
    EXPECT_FALSE(screen->backView()->isVisible());
    // A is given for both questions against the keys "A,C" and "B", so both are wrong, which
    // matches the total of 2 wrong.
    EXPECT_EQ(alertMessage(), QStringLiteral("考试结果如下：一共2道选择题，答错2道"));
    EXPECT_EQ(value(QStringLiteral("select group_concat(userAnswer) from tQue")), u"A,A");
    // With the result alert up, Space must not reach the hand-in button and raise a second result.
    pressKey(Qt::Key_Space);
    pressKey(Qt::Key_Space);
    EXPECT_EQ(alertCount(), 1) << "keys never hand the paper in again";
}

// A bank that refuses the handed-in verdicts: the totals come with the words
// that say the verdicts were not saved.
TEST_F(PracticeRunsTest, AMockPaperTheBankRefusesSaysSoWithItsTotals)
{
    freshBank(choiceChapter(1, 4));
    DBPathModel& settings = m_session->dbModel();
    settings.saveTypeSet({{QStringLiteral("1"), QStringLiteral("2")}});
    settings.saveCategorySet({{QStringLiteral("2"), QStringLiteral("1")}});
    QuestionViewController* screen = practise(PracticeMode::MockExam);
    for (int question = 0; question < 2; ++question) {
        tap(screen->qView()->choiceView()->selectCtrl()->selectArray.value(0));
        // The trigger is created while question 2 is shown and aborts every later update to tQue.
        // The expected count of zero answers shows that nothing from either question reached the
        // table.
        if (question == 1)
            exec(QStringLiteral("create trigger refuse before update on tQue begin select "
                                "raise(abort, 'refused'); end"));
        tap(screen->nextBtn());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return alertCount() > 0; }, 10000));
    // The totals still come, with a second line counting the 2 verdicts that were not saved.
    EXPECT_EQ(alertMessage(), QStringLiteral("考试结果如下：一共2道选择题，答错2道\n"
                                             "有2道题的答题结果没有保存"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from tQue where userAnswer is not null")),
              u"0");
}

TEST_F(PracticeRunsTest, AnEmptyMockPaperLeavesAnEmptyScreen)
{
    freshBank(choiceChapter(1, 4));
    // These settings match no question, so the paper is empty.
    m_session->dbModel().saveTypeSet({{QStringLiteral("1"), QStringLiteral("5")}});
    m_session->dbModel().saveCategorySet({{QStringLiteral("2"), QStringLiteral("0")}});
    QuestionViewController* screen = practise(PracticeMode::MockExam);
    EXPECT_EQ(alertMessage(),
              QStringLiteral("没有符合你考场设置的考题，请进入更多功能>>考试设置,进行重新设置"));
    pressKey(Qt::Key_Return);
    // After the alert is dismissed, no push button on the screen may be visible.
    for (QPushButton* button : screen->view()->findChildren<QPushButton*>())
        EXPECT_FALSE(button->isVisible()) << button->text().toStdString();
}

// A practice screen opened over another walks its own run: coming back, the
// first screen is where it was.
TEST_F(PracticeRunsTest, AScreenOpenedOverAnotherLeavesItsRunAlone)
{
    freshBank(twoChapters());
    QuestionViewController* first = PracticeLauncher::openRun(
        m_stack, m_session, PracticeMode::ChapterPractice, QStringLiteral("阴阳"), 0,
        {QStringLiteral("2"), QStringLiteral("阴阳")});
    ASSERT_TRUE(listed(first));
    // The first screen is left on its second question, id 2.
    walkTo(2);
    ASSERT_EQ(shownId(first), u"2");

    QuestionViewController* second = PracticeLauncher::openRun(
        m_stack, m_session, PracticeMode::ChapterPractice, QStringLiteral("五行"), 0,
        {QStringLiteral("3"), QStringLiteral("五行")});
    ASSERT_TRUE(listed(second));
    ASSERT_EQ(top(), second);
    walkTo(2);
    // Walking the chapter 3 screen must leave every part of the first run as it was: its index,
    // its chapter, its mode and its 4 questions.
    EXPECT_EQ(first->model().currentIndex(), 2);
    EXPECT_EQ(first->model().categortID(), u"2");
    EXPECT_EQ(first->model().questionModel(), PracticeMode::ChapterPractice);
    EXPECT_EQ(first->model().questionArray().size(), 4);

    tapBack();
    ASSERT_EQ(top(), first);
    EXPECT_EQ(shownId(first), u"2");
    tap(first->nextBtn());
    // Stepping on from question 2 gives question 3 of chapter 2, not a question from the chapter 3
    // run.
    EXPECT_EQ(shownId(first), u"3") << "it steps on through its own chapter";
}

} // namespace
