// "只记录作答过的题": questions the user only looked at stay out of 错题.
#include "tests/screens/SignedInHome.h"

#include "engine/ExamModel.h"
#include "platform/ImageButton.h"
#include "platform/Switch.h"
#include "presentation/QuestionViewController.h"
#include "screens/ApplicationSettingViewController.h"
#include "screens/QCategoryViewController.h"
#include "tests/support/ServerProcess.h"

namespace {

class AnsweredOnlyTest : public SignedInHome {
protected:
    // Sets the switch on the 软件设置 screen, pressing it where it is drawn.
    void chooseAnsweredOnly(bool on)
    {
        pressMenuRow(2);
        auto* settings = qobject_cast<ApplicationSettingViewController*>(top());
        ASSERT_TRUE(settings);
        if (settings->answeredOnlySwitch()->isOn() != on)
            press(settings->answeredOnlySwitch());
        EXPECT_EQ(settings->answeredOnlySwitch()->isOn(), on);
        screenshot(on ? QStringLiteral("settings-answered-only.png")
                      : QStringLiteral("settings-every-question.png"));
        backHome();
    }

    // Opens chapter practice on the first chapter and turns every page
    // without answering.
    void glanceThroughChapter(int questions)
    {
        QCategoryViewController* list = openChapters(HomeFunction::ChapterPractice);
        ASSERT_TRUE(list);
        pressRow(list->tableView(), 0, 0);
        QuestionViewController* practice = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            practice = qobject_cast<QuestionViewController*>(top());
            return practice && practice->shownQuestion();
        }));
        for (int page = 1; page < questions; ++page)
            press(practice->nextBtn());
        backHome();
    }
};

TEST_F(AnsweredOnlyTest, QuestionsOnlyLookedAtStayOutOfWrongQuestionsWhenChosen)
{
    const struct {
        bool answeredOnly;
        const char* wrongRow;
    } cases[] = {
        {false, "甲第一章(3题)"}, // a glance counts as a wrong answer, as it always has
        {true, "乙第一章(0题)"},
    };
    int first = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answeredOnly ? "answers only" : "every question shown");
        const QString prefix = c.answeredOnly ? QStringLiteral("乙") : QStringLiteral("甲");
        installSubject(bankOf(prefix, first, 3), QStringLiteral("glance_%1").arg(first));
        first += 10;
        chooseAnsweredOnly(c.answeredOnly);
        glanceThroughChapter(3);

        QCategoryViewController* wrong = openChapters(HomeFunction::WrongQuestions);
        ASSERT_TRUE(wrong);
        EXPECT_EQ(rowTitle(wrong, 0), QString::fromUtf8(c.wrongRow));
        backHome();
    }
    EXPECT_TRUE(session().dbModel().answeredOnly()) << "the choice is kept";
}

} // namespace
