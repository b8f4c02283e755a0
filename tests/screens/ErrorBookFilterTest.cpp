// 错题 by where the mistake was made, with mastered questions hidden until asked.
#include "tests/screens/SignedInHome.h"

#include "bank/DAO.h"
#include "platform/FocusChain.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/SegmentBar.h"
#include "platform/Switch.h"
#include "prep/ReviewSchedule.h"
#include "presentation/QuestionViewController.h"
#include "screens/ErrorBookBar.h"
#include "screens/QCategoryViewController.h"
#include "tests/support/ServerProcess.h"

#include <algorithm>

namespace {

using Source = AnswerRecord::Source;

class ErrorBookFilterTest : public SignedInHome {
protected:
    // Questions 100 to 105 in chapter 2: 100 to 103 wrong in the bank, 104
    // right, 105 never answered. 100 was last got wrong in practice (a mock
    // paper before that), 101 on a mock paper, 102 in a review; 103 has no
    // logged mistake; 104 was got wrong in practice and then mastered.
    void SetUp() override
    {
        SignedInHome::SetUp();
        installSubject(bankOf(QStringLiteral("错"), 1, 6), QStringLiteral("errorbook"));
        exec(
            QStringLiteral("update tQue set userStatus = '1' where queId in (100, 101, 102, 103)"));
        exec(QStringLiteral("update tQue set userStatus = '2' where queId = 104"));
        const QDateTime start = QDateTime::currentDateTime().addDays(-30);
        int minute = 0;
        QList<AnswerRecord> answers;
        const auto answer = [&](const char* id, AnswerRecord::Verdict verdict, Source source) {
            answers.append({start.addSecs(60 * ++minute), session().subject(),
                            QString::fromLatin1(id), QStringLiteral("A"), verdict, source});
        };
        const auto wrong = AnswerRecord::Verdict::Wrong;
        answer("100", wrong, Source::Mock);
        answer("100", wrong, Source::Practice);
        answer("101", wrong, Source::Mock);
        answer("102", wrong, Source::Review);
        answer("104", wrong, Source::Practice);
        for (int right = 0; right < ReviewSchedule::kRightToMaster; ++right)
            answer("104", AnswerRecord::Verdict::Right, Source::Review);
        ASSERT_TRUE(ReviewSchedule::record(*session().store(), answers));
        ASSERT_EQ(session().store()->masteredQuestionIds(session().subject()),
                  QStringList{QStringLiteral("104")});
    }

    // The ids of the practice run the chapter's row opens, back on the list after.
    QStringList openedRun(QCategoryViewController* list)
    {
        pressRow(list->tableView(), 0, 0);
        QuestionViewController* practice = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            practice = qobject_cast<QuestionViewController*>(top());
            return practice && !practice->model().isLoading();
        }));
        QStringList ids;
        if (!practice)
            return ids;
        for (const QuestionPtr& question : practice->model().questionArray())
            ids.append(question->medicalId);
        stack()->popViewController();
        EXPECT_TRUE(waitUntil([&] { return top() == list && !list->countsLoading(); }));
        return ids;
    }
};

TEST_F(ErrorBookFilterTest, EachSourceShowsItsMistakesAndMasteredOnesOnlyWhenAsked)
{
    QCategoryViewController* list = openChapters(HomeFunction::WrongQuestions);
    ASSERT_TRUE(list);
    ErrorBookBar* bar = list->errorBookBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->filter(), ErrorBookFilter{}) << "every source, mastered hidden";
    for (int tab = 0; tab < bar->sources()->count(); ++tab)
        EXPECT_TRUE(FocusChain::isStop(bar->sources()->segment(tab))) << tab;
    EXPECT_TRUE(FocusChain::isStop(bar->masteredSwitch()));

    // 全部 with the switch off is the bank's own list of wrong questions.
    QStringList bankList;
    for (const QuestionPtr& question :
         DAO(session().databaseManager()).getErrorQuestion(QStringLiteral("2")))
        bankList.append(question->medicalId);
    EXPECT_EQ(rowTitle(list, 0), QStringLiteral("错第一章(4题)"));
    EXPECT_EQ(openedRun(list), bankList);

    const struct {
        int tab; // 全部, 练习, 模考, 复习
        bool withMastered;
        const char* shown; // question ids, by id
    } cases[] = {
        {1, false, "100"},    {2, false, "101"},
        {3, false, "102"},    {0, true, "100,101,102,103,104"},
        {1, true, "100,104"}, {2, true, "101"},
        {3, true, "102"},     {0, false, "100,101,102,103"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("tab %1, mastered %2").arg(c.tab).arg(c.withMastered).toStdString());
        press(bar->sources()->segment(c.tab));
        if (bar->masteredSwitch()->isOn() != c.withMastered)
            press(bar->masteredSwitch());
        ASSERT_TRUE(waitUntil([&] { return !list->countsLoading(); }));
        EXPECT_EQ(bar->sources()->selectedIndex(), c.tab);
        const QStringList shown = QString::fromLatin1(c.shown).split(u',');
        EXPECT_EQ(rowTitle(list, 0), QStringLiteral("错第一章(%1题)").arg(shown.size()));
        QStringList opened = openedRun(list);
        std::sort(opened.begin(), opened.end());
        EXPECT_EQ(opened, shown);
    }
    screenshot(QStringLiteral("error-book-by-source.png"));
}

} // namespace
