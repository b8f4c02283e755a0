// The 考点 line under a question's explanation on the practice screen.
#include "platform/ImageButton.h"
#include "presentation/NormalSelectView.h"
#include "presentation/QuestionViewController.h"
#include "shell/Theme.h"
#include "tests/presentation/PracticeFixture.h"
#include "tests/support/ContrastSweep.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestBank.h"

#include <gtest/gtest.h>

namespace {

// Chapter 2: a tagged A1 question with a real explanation, then one without tags.
BankContent taggedChapter()
{
    // Both questions go into group 20 under chapter 2, so a chapter practice on chapter 2 shows
    // question 1 first and question 2 after one step, which the id check after the next-button tap
    // relies on.
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("中医基础理论")).chapter(2, QStringLiteral("阴阳学说"), 1);
    bank.group(20, 2, 1)
        .question(1, 20, QStringLiteral("“阳中求阴”的治法所依据的阴阳关系是"), QStringLiteral("B"))
        .question(2, 20, QStringLiteral("属于阴中之阳的时间是"), QStringLiteral("C"));
    // Question 1's prompt is the explanation text that the test expects to see shown after
    // answering, with the tag line placed below it.
    bank.content.questions[0].prompt =
        QStringLiteral("阴阳互根互用：补阴时适当配伍补阳药，使阴得阳升而泉源不竭。");
    // The builder's own options are dropped so both questions get the same four rows; question 1's
    // key B is the second row, which the test taps as index 1.
    bank.content.options.clear();
    const QString options[] = {QStringLiteral("阴阳对立制约"), QStringLiteral("阴阳互根互用"),
                               QStringLiteral("阴阳消长平衡"), QStringLiteral("阴阳相互转化")};
    // Each id gets four rows lettered by adding i to 'A', so i from 0 to 3 gives A, B, C and D
    // with the matching text.
    for (const char* id : {"1", "2"}) {
        for (int i = 0; i < 4; ++i)
            bank.content.options.push_back(
                {QString::fromLatin1(id), QString(QChar(u'A' + i)), options[i]});
    }
    // Both tags belong to question 1, and the expected line joins them in this order with 、.
    // Question 2 has no tag, so its line has to stay hidden.
    bank.content.points = {
        {QStringLiteral("1"), QStringLiteral("阴阳学说"), QStringLiteral("1")},
        {QStringLiteral("1"), QStringLiteral("阴阳互根互用"), QStringLiteral("2")}};
    return bank.content;
}

// The base SetUp runs before install, so the tagged chapter goes into the bank the base fixture
// has just prepared.
class PracticePointsTest : public PracticeScreenTest {
protected:
    void SetUp() override
    {
        PracticeScreenTest::SetUp();
        install(taggedChapter());
    }

    // Picks the option and confirms, by pressing both where they are.
    void answer(NormalSelectView* view, int option)
    {
        const QList<QPointer<SelectView>>& rows = view->choiceView()->selectCtrl()->selectArray;
        // An ASSERT inside a void helper returns only from the helper: the test records the
        // failure and carries on.
        ASSERT_GT(rows.size(), option);
        tap(rows[option]);
        tap(view->okBtn());
    }
};

TEST_F(PracticePointsTest, TheTagsShowUnderTheExplanationOnceAnsweredByDayAndNight)
{
    for (const bool night : {false, true}) {
        m_app.setIsNightOn(night);
        // The day pass answers both questions, so the night pass first clears every verdict and
        // answer to start again with question 1 unanswered.
        exec(QStringLiteral("update tQue set userStatus = null, userAnswer = null"));
        QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
        NormalSelectView* view = screen->qView();
        ASSERT_EQ(screen->currentQView(), view);
        EXPECT_FALSE(view->pointsLab()->isVisible()) << "nothing before the answer";

        answer(view, 1);
        ASSERT_TRUE(view->noticeLab()->isVisible());
        ASSERT_TRUE(view->pointsLab()->isVisible());
        EXPECT_EQ(view->pointsLab()->text(), QStringLiteral("考点：阴阳学说、阴阳互根互用"));
        EXPECT_GE(view->pointsLab()->y(), view->noticeLab()->y() + view->noticeLab()->height())
            << "under the explanation";
        EXPECT_LE(view->pointsLab()->y() + view->pointsLab()->height(), view->viewHeight())
            << "inside the view, which scrolls to it";
        EXPECT_EQ(view->pointsLab()->textColour(), Theme::current().questionText);
        // The sweep checks the whole window, but only faults that name pointsLab fail this test.
        const QList<ContrastSweep::Fault> faults = ContrastSweep::faults(&m_window, night);
        for (const ContrastSweep::Fault& fault : faults)
            EXPECT_FALSE(fault.what.contains(QStringLiteral("pointsLab")))
                << fault.what.toStdString() << ": " << fault.why.toStdString();
        Screenshot::save(&m_window, night ? QStringLiteral("night-practice-points.png")
                                          : QStringLiteral("practice-points.png"));

        // The same NormalSelectView shows question 2 after the step, so the tag line must be reset
        // on the switch and not kept from question 1.
        tap(screen->nextBtn());
        ASSERT_EQ(view->myQuestion()->medicalId, u"2");
        EXPECT_FALSE(view->pointsLab()->isVisible()) << "the next question is not answered yet";
        answer(view, 2);
        EXPECT_TRUE(view->noticeLab()->isVisible());
        EXPECT_FALSE(view->pointsLab()->isVisible()) << "a question without tags has no line";
        // Popping without animation leaves the stack ready for the next pass to open a fresh
        // screen.
        m_stack->popViewController(false);
    }
    // Night mode is an app setting, so it is set back to day for the tests that follow.
    m_app.setIsNightOn(false);
}

} // namespace
