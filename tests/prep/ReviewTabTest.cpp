// The answer log and 错题复习 through the window: answers confirmed in the
// practice screen, the 备考 page's count and the review run it opens.
#include "bank/DAO.h"
#include "bank/DatabaseQueue.h"
#include "prep/AnswerRecorder.h"
#include "prep/ReviewSchedule.h"
#include "presentation/NormalSelectView.h"
#include "presentation/NoteBookViewController.h"
#include "presentation/PracticeLauncher.h"
#include "presentation/QuestionViewController.h"
#include "shell/Theme.h"
#include "tests/prep/ExamRoomBank.h"
#include "tests/prep/PrepFixture.h"

namespace {

const QString kNoneDue = QStringLiteral("今日没有待复习的题");

class ReviewTabTest : public PrepScreenTest {
protected:
    // Six single-answer questions, ids 1 to 6, answer B.
    BankContent bank() const override { return examRoomBank(QStringLiteral("D")); }

    void setClock(const QDateTime& now)
    {
        PrepClock::setSource([now] { return now; });
    }

    QuestionViewController* practiseChapter()
    {
        auto* screen = PracticeLauncher::openRun(
            window()->rootViewController(), m_signIn->signIn().session(),
            PracticeMode::ChapterPractice, QStringLiteral("习题集"), 0, {QStringLiteral("2"), {}});
        EXPECT_TRUE(screen);
        if (screen)
            waitForQuestion(screen);
        return screen;
    }
    static void waitForQuestion(QuestionViewController* screen)
    {
        QTRY_VERIFY_WITH_TIMEOUT(screen->shownQuestion() != nullptr, 10000);
    }
    QString shownId(const QuestionViewController* screen) const
    {
        return screen->shownQuestion() ? screen->shownQuestion()->medicalId : QString();
    }
    // Ticks option (0 = A) of the question on show and confirms it.
    void answer(QuestionViewController* screen, int option)
    {
        const QList<QPointer<SelectView>>& options =
            screen->qView()->choiceView()->selectCtrl()->selectArray;
        ASSERT_GT(options.size(), option);
        tap(options.at(option));
        tap(screen->qView()->okBtn());
    }
    QList<AnswerRecord> logged()
    {
        session().answerRecorder().waitForWritten();
        QCoreApplication::processEvents(); // the page hears that answers were written
        return m_store->answerLog(subject());
    }
    // Leaves the practice screen: the home screen appears again.
    void backHome()
    {
        session().answerRecorder().waitForWritten();
        window()->rootViewController()->popViewController();
        QCoreApplication::processEvents();
        ASSERT_EQ(top(), m_home);
    }
    // The row once the page's counts are in.
    QPushButton* reviewButton()
    {
        waitForCounts();
        return m_home->prepPage()->reviewButton();
    }
    QuestionViewController* openReview()
    {
        tap(reviewButton());
        // The due questions are read on a worker.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return qobject_cast<QuestionViewController*>(top()) != nullptr; }, 10000))
            << "the review run opened";
        auto* screen = qobject_cast<QuestionViewController*>(top());
        if (screen)
            waitForQuestion(screen);
        return screen;
    }
};

TEST_F(ReviewTabTest, EachConfirmAppendsOneRowAndAGlanceNone)
{
    QuestionViewController* screen = practiseChapter();
    ASSERT_TRUE(screen);
    ASSERT_EQ(shownId(screen), u"1");
    answer(screen, 0);             // A: wrong
    tap(screen->qView()->okBtn()); // a second press confirms nothing
    tap(screen->nextBtn());
    tap(screen->nextBtn());
    tap(screen->preBtn());
    ASSERT_EQ(shownId(screen), u"2");
    EXPECT_EQ(logged().size(), 1) << "glancing at questions logs nothing";
    answer(screen, 1); // B: right
    tap(screen->nextBtn());
    tap(screen->nextBtn());

    const QList<AnswerRecord> rows = logged();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0), (AnswerRecord{kNow, subject(), QStringLiteral("1"), QStringLiteral("A"),
                                        AnswerRecord::Verdict::Wrong}));
    EXPECT_EQ(rows.at(1), (AnswerRecord{kNow, subject(), QStringLiteral("2"), QStringLiteral("B"),
                                        AnswerRecord::Verdict::Right}));
}

TEST_F(ReviewTabTest, AWrongAnswerComesBackTheSameDayAndLeavesAfterThreeRightReviews)
{
    QuestionViewController* practice = practiseChapter();
    ASSERT_TRUE(practice);
    answer(practice, 2); // C: wrong
    backHome();
    openPrepTab();
    EXPECT_FALSE(reviewButton()->isEnabled()) << "not due in the minutes after the mistake";
    EXPECT_EQ(reviewButton()->text(), QStringLiteral("1 题稍后待复习"));
    // Ten minutes later, the same day, it is due.
    setClock(kNow.addSecs(Fsrs::kStepMinutes * 60));
    window()->rootViewController()->pushViewController(new ViewController, false);
    backHome();
    EXPECT_TRUE(reviewButton()->isEnabled());
    EXPECT_EQ(reviewButton()->text(), QStringLiteral("今日待复习 1 题"));

    QDateTime now = kNow.addDays(1);
    setClock(now);
    window()->rootViewController()->pushViewController(new ViewController, false);
    backHome(); // the page appears again on the next day
    EXPECT_TRUE(reviewButton()->isEnabled());
    EXPECT_EQ(reviewButton()->text(), QStringLiteral("今日待复习 1 题"));
    screenshot(QStringLiteral("prep-review-due.png"));

    for (int review = 1; review <= ReviewSchedule::kRightToMaster; ++review) {
        SCOPED_TRACE(review);
        QuestionViewController* screen = openReview();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->title(), QStringLiteral("错题复习"));
        EXPECT_EQ(shownId(screen), u"1");
        if (review == 1)
            screenshot(QStringLiteral("prep-review-run.png"));
        answer(screen, 1);
        EXPECT_EQ(screen->qView()->answerLab()->text(), QStringLiteral("正确答案：B 答题正确"));
        backHome();
        EXPECT_EQ(reviewButton()->text(), kNoneDue) << "reviewed for today";
        const std::optional<ReviewCard> card = m_store->reviewCard(subject(), QStringLiteral("1"));
        ASSERT_TRUE(card);
        EXPECT_EQ(card->rightStreak, review);
        if (review < ReviewSchedule::kRightToMaster) {
            now = QDateTime(card->memory.due.date(), kNow.time());
            setClock(now);
            window()->rootViewController()->pushViewController(new ViewController, false);
            backHome();
            EXPECT_EQ(reviewButton()->text(), QStringLiteral("今日待复习 1 题"));
        }
    }
    setClock(now.addYears(3));
    window()->rootViewController()->pushViewController(new ViewController, false);
    backHome();
    EXPECT_FALSE(reviewButton()->isEnabled()) << "已掌握: out of the schedule";
    EXPECT_EQ(reviewButton()->text(), kNoneDue);
    QPushButton* mastered = m_home->prepPage()->masteredButton();
    EXPECT_EQ(mastered->text(), QStringLiteral("已掌握 1"));
    ASSERT_TRUE(mastered->isEnabled());
    tap(mastered);
    auto* list = qobject_cast<QuestionViewController*>(top());
    ASSERT_TRUE(list) << "the mastered questions open as a list";
    EXPECT_EQ(list->title(), QStringLiteral("已掌握"));
    EXPECT_EQ(list->model().questionArray().size(), 1);
    backHome();
    tap(reviewButton());
    EXPECT_EQ(top(), m_home) << "a disabled row opens nothing";
}

TEST_F(ReviewTabTest, TheReviewRunOpensTheDueQuestionsTheBankStillHolds)
{
    QuestionViewController* practice = practiseChapter();
    ASSERT_TRUE(practice);
    answer(practice, 0); // question 1 wrong
    tap(practice->nextBtn());
    answer(practice, 1); // question 2 right
    tap(practice->nextBtn());
    answer(practice, 2); // question 3 wrong
    tap(practice->nextBtn());
    answer(practice, 0); // question 4 wrong
    setClock(kNow.addDays(1));
    backHome();
    openPrepTab();
    EXPECT_EQ(reviewButton()->text(), QStringLiteral("今日待复习 3 题"));

    // A bank upgrade dropped question 4.
    DAO(session().databaseManager()).openBank();
    session().databaseManager().databaseQueue()->runWithConnection([](SqlConnection& db) {
        db.executeUpdate(QStringLiteral("delete from tQue where queId = 4"));
    });
    QuestionViewController* screen = openReview();
    ASSERT_TRUE(screen);
    QStringList ids;
    for (const QuestionPtr& question : screen->model().questionArray())
        ids.append(question->medicalId);
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_FALSE(screen->shownQuestion()->currentAnswer) << "asked again, no answer ticked";
    EXPECT_FALSE(screen->qView()->answerLab()->isVisible());
    EXPECT_FALSE(m_store->reviewCard(subject(), QStringLiteral("4")))
        << "a question the bank no longer holds leaves the schedule";
    answer(screen, 0); // wrong again: stays in the schedule
    backHome();
    EXPECT_EQ(reviewButton()->text(), QStringLiteral("今日待复习 1 题"));
}

// At night the 备考 page's review row and the review run take the night colours.
TEST_F(ReviewTabTest, AtNightTheReviewRowAndRunAreDark)
{
    QuestionViewController* practice = practiseChapter();
    ASSERT_TRUE(practice);
    answer(practice, 2); // wrong
    setClock(kNow.addDays(1));
    backHome();
    m_app.setIsNightOn(true);
    window()->rootViewController()->pushViewController(new ViewController, false);
    backHome(); // the page takes the night colours as it appears
    openPrepTab();
    EXPECT_EQ(m_home->prepPage()->palette().color(QPalette::Window),
              Theme::night().groupedBackground);
    EXPECT_EQ(reviewButton()->text(), QStringLiteral("今日待复习 1 题"));
    screenshot(QStringLiteral("prep-review-due-night.png"));

    QuestionViewController* screen = openReview();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), QStringLiteral("错题复习"));
    answer(screen, 0); // wrong again: the verdict shows at night too
    EXPECT_TRUE(screen->qView()->answerLab()->isVisible());
    screenshot(QStringLiteral("prep-review-run-night.png"));
    backHome();
    m_app.setIsNightOn(false);
}

// The bank refuses every change of question 1: the page turn, the star, the
// confirmed answer and the note each say so on the screen, and nothing
// shows as saved.
TEST_F(ReviewTabTest, ThePracticeScreenSaysWhatTheBankDidNotSave)
{
    refuseInBank(QStringLiteral("tQue"), QStringLiteral("update"),
                 QStringLiteral("new.queId = '1'"));
    QuestionViewController* screen = practiseChapter();
    ASSERT_TRUE(screen);
    ASSERT_EQ(shownId(screen), u"1");
    const QString verdictLost = QStringLiteral("有1道题的答题结果没有保存");
    // Marked as it was shown; the write's answer comes back from the bank's writer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alertMessage() == verdictLost; }, 10000))
        << alertMessage().toStdString();
    pressAlertButton(0);

    tap(screen->collectBtn());
    EXPECT_EQ(alertMessage(), QStringLiteral("收藏没有保存，请稍后再试"));
    pressAlertButton(0);
    EXPECT_FALSE(screen->collectBtn()->isSelected()) << "the star shows what the bank holds";
    EXPECT_FALSE(screen->shownQuestion()->isCollect);

    answer(screen, 1);
    EXPECT_EQ(alertMessage(), verdictLost);
    pressAlertButton(0);

    tap(screen->recordBtn());
    QCoreApplication::processEvents();
    auto* editor = qobject_cast<NoteBookViewController*>(top());
    ASSERT_TRUE(editor);
    editor->noteTextView()->setPlainText(QStringLiteral("阴阳互根"));
    tap(editor->submitBtn());
    EXPECT_EQ(alertMessage(), QStringLiteral("笔记没有保存，请稍后再试"));
    screenshot(QStringLiteral("refused-note.png"));
    pressAlertButton(0);
    EXPECT_EQ(top(), editor) << "the editor stays, with the note still in it";
    EXPECT_TRUE(screen->shownQuestion()->noteStr.isEmpty());
}

// The user's store refuses the answer log: wherever the candidate is, the
// window says that the answers (and the review schedule) were not saved.
TEST_F(ReviewTabTest, ARefusedAnswerLogIsToldOnTheScreen)
{
    refuseInStore(QStringLiteral("answerLog"), QStringLiteral("insert"));
    QuestionViewController* screen = practiseChapter();
    ASSERT_TRUE(screen);
    answer(screen, 0);
    EXPECT_TRUE(logged().isEmpty());
    const QString lost = QStringLiteral("1道题的答题记录没有保存，错题复习计划也没有更新");
    ASSERT_TRUE(QTest::qWaitFor([&] { return alertMessage() == lost; }, 10000))
        << alertMessage().toStdString();
}

// A question the bank lost leaves the schedule as the run opens; a store
// that refuses that says so.
TEST_F(ReviewTabTest, AReviewScheduleThatCannotBeTidiedIsToldOnTheScreen)
{
    ASSERT_TRUE(
        ReviewSchedule::record(*m_store, {{kNow.addDays(-10), subject(), QStringLiteral("99"),
                                           QStringLiteral("A"), AnswerRecord::Verdict::Wrong}}));
    refuseInStore(QStringLiteral("reviewCard"), QStringLiteral("delete"));
    openPrepTab();
    m_home->prepPage()->reload(); // the card was made after the page was shown
    EXPECT_EQ(reviewButton()->text(), QStringLiteral("今日待复习 1 题"));
    tap(reviewButton());
    QTRY_COMPARE_WITH_TIMEOUT(alertMessage(), QStringLiteral("错题复习计划没有更新，请稍后再试"),
                              10000);
    EXPECT_TRUE(m_store->reviewCard(subject(), QStringLiteral("99")));
}

} // namespace
