// Opening practice from the chapter list through the real window: one tap
// opens one screen, and a ready-made run opened above the list never changes
// what the list shows or starts.
#include "bank/CategoryModel.h"
#include "engine/ExamModel.h"
#include "platform/Animations.h"
#include "platform/ImageButton.h"
#include "presentation/QuestionCardViewController.h"
#include "presentation/QuestionViewController.h"
#include "screens/CategoryTipCell.h"
#include "screens/QCategoryViewController.h"
#include "tests/presentation/PracticeFixture.h"
#include "tests/support/TestBank.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Each test builds a chapter list on the fixture's stack with openChapters, then reads its rows
// with row and checks what taps put on the stack with practiceScreens and the database with
// marked.
class PracticeOpeningTest : public PracticeScreenTest {
protected:
    // Call once per test before row or practiceScreens, since it installs the two-chapter bank
    // that the list and the later counts read.
    QCategoryViewController* openChapters()
    {
        install(twoChapters());
        auto* list = new QCategoryViewController(m_session, PracticeMode::ChapterPractice);
        list->setTitle(QStringLiteral("习题集"));
        // The list shows the children of chapter "1", in chapter-practice mode.
        list->setDataSource(
            CategoryModel(m_session->databaseManager()).getChild(QStringLiteral("1")));
        m_stack->pushViewController(list);
        return list;
    }
    // Assumes the cell at section 0, row index is a CategoryTipCell; the static_cast does not
    // check it.
    CategoryTipCell* row(QCategoryViewController* list, int index)
    {
        return static_cast<CategoryTipCell*>(list->tableView()->cellAt(0, index));
    }
    // Counts practice screens anywhere in the stack, not only on top, so a second push from one
    // double tap shows up as 2.
    int practiceScreens()
    {
        int count = 0;
        for (ViewController* screen : m_stack->viewControllers())
            count += qobject_cast<QuestionViewController*>(screen) ? 1 : 0;
        return count;
    }
    // Ids of every question with a recorded status, joined by commas; the integer cast sorts "10"
    // after "2", so the result reads like "1,2,10".
    QString marked()
    {
        return value(QStringLiteral("select group_concat(queId) from (select queId from tQue "
                                    "where userStatus is not null order by cast(queId as "
                                    "integer))"));
    }
};

// The card and the question opened from it sit above the list; after backing out twice the list
// must still be the exercise-set list and start chapter practice from question 1.
TEST_F(PracticeOpeningTest, TheAnswerCardLeavesTheChapterListAsItWas)
{
    QCategoryViewController* list = openChapters();
    ASSERT_TRUE(row(list, 0)->tipBtn()->isVisible());
    tap(row(list, 0)->tipBtn());
    auto* card = qobject_cast<QuestionCardViewController*>(m_stack->topViewController());
    ASSERT_TRUE(card);
    tap(card->tableView()->cellAt(0, 1));
    auto* fromCard = qobject_cast<QuestionViewController*>(m_stack->topViewController());
    ASSERT_TRUE(fromCard);
    EXPECT_EQ(fromCard->shownQuestion()->medicalId, u"2");
    tapBack();
    tapBack();
    ASSERT_EQ(m_stack->topViewController(), list);
    // Back on the list its counts are read again under the busy overlay; a
    // candidate taps the row once it is gone, however long that takes.
    const auto* overlay = list->view()->findChild<QWidget*>(QStringLiteral("busyOverlay"));
    // A missing overlay counts as loaded; the wait gives up after 10 s and fails the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay || !overlay->isVisible(); }, 10000));

    EXPECT_TRUE(row(list, 0)->tipBtn()->isVisible()) << "still the exercise-set list";
    EXPECT_EQ(row(list, 0)->titleLab()->text(), QStringLiteral("阴阳(4题)"));
    // Tapping the row itself, not its tip button, starts practice.
    tap(row(list, 0));
    auto* practice = qobject_cast<QuestionViewController*>(m_stack->topViewController());
    ASSERT_TRUE(practice);
    ASSERT_TRUE(QTest::qWaitFor([practice] { return !practice->model().isLoading(); }, 10000));
    EXPECT_EQ(practice->model().questionModel(), PracticeMode::ChapterPractice);
    EXPECT_EQ(practice->model().questionArray().size(), 4);
    EXPECT_EQ(practice->shownQuestion()->medicalId, u"1");
}

TEST_F(PracticeOpeningTest, ADoubleTapOnAChapterOpensOneScreen)
{
    QCategoryViewController* list = openChapters();
    // With animation on, the second tap of the double tap lands while the first screen is still
    // sliding in.
    Animations::setInstant(false); // the screen slides in, as a user sees it
    doubleTap(row(list, 0));
    EXPECT_EQ(practiceScreens(), 1);
    auto* opened = qobject_cast<QuestionViewController*>(m_stack->topViewController());
    ASSERT_TRUE(opened);
    ASSERT_TRUE(QTest::qWaitFor([opened] { return !opened->model().isLoading(); }, 10000));
    // Waits out the slide plus a margin, so a push that lands late is still counted.
    QTest::qWait(NavigationController::kSlideMs + 100);
    EXPECT_EQ(practiceScreens(), 1);
    auto* practice = qobject_cast<QuestionViewController*>(m_stack->topViewController());
    ASSERT_TRUE(practice);
    EXPECT_EQ(practice->numberLab()->text(), QStringLiteral("第1题  题型:[A1型题]"));
    EXPECT_EQ(practice->shownQuestion()->medicalId, u"1");
    // Opening the chapter records a status for the question on show and for no other.
    EXPECT_EQ(marked(), u"1") << "only the question shown is marked";
    tap(practice->collectBtn());
    // The collect button marks the shown question only, as userFav '1'.
    EXPECT_EQ(value(QStringLiteral("select group_concat(queId) from tQue where userFav = '1'")),
              u"1");
}

} // namespace
