/*
 * Checks the exam settings screens and how what they save shapes the mock paper drawn from the
 * home grid. Each test installs a small bank from a builder function under a name of its own, then
 * reaches a settings screen through openSettings. It acts there by pointer and keys, and checks
 * the alert, the dictionaries kept in the session's DBPathModel, or the paper returned by
 * drawPaper. drawPaper returns to the home screen first, so a test calls it only once the settings
 * it wants are saved or written straight to DBPathModel.
 */
#include "tests/screens/SignedInHome.h"

#include "engine/ExamModel.h"
#include "platform/AccessibleControls.h"
#include "platform/NavigationController.h"
#include "presentation/QuestionViewController.h"
#include "screens/CategorySetCell.h"
#include "screens/CategorySetViewController.h"
#include "screens/SettingViewController.h"
#include "screens/TypeSetCell.h"
#include "screens/TypeSettingViewController.h"
#include "tests/support/PointerDriver.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestBank.h"
#include "tests/support/WindowPoints.h"

#include <QLineEdit>
#include <QSignalSpy>

namespace {

// Chapter 2 holds group 20 (four single-choice questions), chapter 3 group
// 30 (three) and group 31 (two of type 6).
BankContent twoChapters()
{
    // Chapter 1 is the parent; per the comment above, group takes the group id, its chapter and
    // its question type, so groups 20 and 30 are type 1 and group 31 is type 6.
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("中药学"))
        .chapter(2, QStringLiteral("解表药"), 1, 1)
        .chapter(3, QStringLiteral("清热药"), 1, 2)
        .group(20, 2, 1)
        .group(30, 3, 1)
        .group(31, 3, 6);
    for (int id = 1; id <= 4; ++id)
        bank.question(id, 20, QStringLiteral("解表题%1").arg(id));
    for (int id = 5; id <= 7; ++id)
        bank.question(id, 30, QStringLiteral("清热题%1").arg(id));
    for (int id = 8; id <= 9; ++id)
        bank.question(id, 31, QStringLiteral("清热多选%1").arg(id), QStringLiteral("A,B"));
    return bank.content;
}

class ExamSettingsTest : public SignedInHome {
protected:
    // The menu row below holds 考试设置, then row `row` of that menu is pressed: 0 opens the type
    // counts and 1 opens the chapter selection. Either cast fails to null when a different screen
    // is on top, so every caller asserts on the result.
    template <typename Screen> Screen* openSettings(int row)
    {
        pressMenuRow(1); // 考试设置
        auto* menu = qobject_cast<SettingViewController*>(top());
        if (!menu)
            return nullptr;
        pressRow(menu->tableView(), 0, row);
        return qobject_cast<Screen*>(top());
    }
    // The mock paper as the home grid draws it.
    QList<QuestionPtr> drawPaper()
    {
        // Returning home first lets this be called from any settings screen, since the grid is
        // only pressed from the home screen.
        backHome();
        pressGrid(HomeFunction::MockExam);
        auto* paper = qobject_cast<QuestionViewController*>(top());
        EXPECT_TRUE(paper && waitUntil([paper] { return !paper->model().isLoading(); }));
        // Lets an alert raised once loading ends reach the window before alertText is read.
        QCoreApplication::processEvents();
        if (!alertText().isEmpty())
            pressAlertButton(0); // the empty paper's alert
        // An empty list stands both for an empty paper and for a press that did not open a
        // practice screen; the EXPECT above tells them apart.
        return paper ? paper->model().questionArray() : QList<QuestionPtr>();
    }
};

TEST_F(ExamSettingsTest, CountFieldsTakeThreeDigitsOnly)
{
    installSubject(twoChapters(), QStringLiteral("exam_fields"));
    auto* types = openSettings<TypeSettingViewController>(0);
    ASSERT_TRUE(types);
    auto* row = static_cast<TypeSetCell*>(types->tableView()->cellAt(0, 0));
    ASSERT_TRUE(row);
    QLineEdit* field = row->numberTF();
    // The field keeps only digits and at most three of them: "-5abc" keeps 5, "12x3" drops the x
    // and still takes the 3, giving 123, "1234" refuses the fourth digit, "abc" leaves it empty,
    // and "0" and "999" stay as typed.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"-5abc", "5"}, {"12x3", "123"}, {"1234", "123"},
                 {"abc", ""},    {"0", "0"},      {"999", "999"}};
    for (const auto& c : cases) {
        press(field);
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.kept)) << c.typed;
    }
    // Saving after Return on "-5abc" stores the filtered "5" under type key "1", not the text that
    // was typed.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("-5abc"));
    QTest::keyClick(field, Qt::Key_Return);
    screenshot(QStringLiteral("exam-settings-count-field.png"));
    press(types->nextBtn());
    EXPECT_EQ(alertText(), QStringLiteral("提示|保存成功"));
    pressAlertButton(0);
    EXPECT_EQ(
        session().dbModel().typeSetDic().value_or(StringDictionary()).value(QStringLiteral("1")),
        u"5");
}

// 保存 pressed while the count field still has the keyboard saves what the
// field shows, not the count taken when the field last lost the keyboard.
TEST_F(ExamSettingsTest, SaveTakesTheCountTheFieldShows)
{
    installSubject(twoChapters(), QStringLiteral("exam_typed"));
    auto* types = openSettings<TypeSettingViewController>(0);
    ASSERT_TRUE(types);
    QLineEdit* field = static_cast<TypeSetCell*>(types->tableView()->cellAt(0, 0))->numberTF();
    press(field);
    field->clear();
    QTest::keyClicks(field, QStringLiteral("5"));
    QTest::keyClick(field, Qt::Key_Return);
    // Return committed 5; the second press, End and Backspace replace it with 6 while the field
    // keeps the keyboard, so only the shown text can give 6.
    press(field);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("6"));
    ASSERT_TRUE(field->hasFocus()) << "still typing";
    press(types->nextBtn());
    EXPECT_EQ(alertText(), QStringLiteral("提示|保存成功"));
    pressAlertButton(0);
    EXPECT_EQ(
        session().dbModel().typeSetDic().value_or(StringDictionary()).value(QStringLiteral("1")),
        u"6");
}

// A hand-edited settings file: "-1" once drew every question of the type and
// "2x" emptied the paper. Both show, and draw, as 0.
TEST_F(ExamSettingsTest, StoredCountsThatAreNoCountsShowAndDrawAsZero)
{
    installSubject(twoChapters(), QStringLiteral("exam_junk"));
    DBPathModel& settings = session().dbModel();
    // Both chapters are selected, so the empty paper below comes from the type counts alone.
    settings.saveCategorySet(
        {{QStringLiteral("2"), QStringLiteral("1")}, {QStringLiteral("3"), QStringLiteral("1")}});
    settings.saveTypeSet(
        {{QStringLiteral("1"), QStringLiteral("-1")}, {QStringLiteral("6"), QStringLiteral("2x")}});
    auto* types = openSettings<TypeSettingViewController>(0);
    ASSERT_TRUE(types);
    // Two rows, one for each question type in the bank: 1 and 6.
    ASSERT_EQ(types->dataSource().size(), 2);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(static_cast<TypeSetCell*>(types->tableView()->cellAt(0, row))->numberTF()->text(),
                  u"0");
    EXPECT_TRUE(drawPaper().isEmpty()) << "neither every type-1 question nor an error";

    // Type 6 now asks for 1 while type 1 keeps its junk "-1", so a paper of exactly one type-6
    // question shows that the bad entry is skipped rather than stopping the draw.
    settings.saveTypeSet(
        {{QStringLiteral("1"), QStringLiteral("-1")}, {QStringLiteral("6"), QStringLiteral("1")}});
    const QList<QuestionPtr> paper = drawPaper();
    ASSERT_EQ(paper.size(), 1) << "the junk count draws nothing and the draw goes on";
    EXPECT_EQ(paper.first()->categoryTypeId, u"6");
}

// Once a selection was saved, a chapter it does not name (new to the bank)
// is shown ticked: it is drawn too.
TEST_F(ExamSettingsTest, AChapterShownTickedIsDrawn)
{
    installSubject(twoChapters(), QStringLiteral("exam_ticks"));
    DBPathModel& settings = session().dbModel();
    // Chapter 2 is saved unticked and chapter 3 is left out of the saved selection; type 1 asks
    // for 10, more than any chapter holds.
    settings.saveCategorySet({{QStringLiteral("2"), QStringLiteral("0")}});
    settings.saveTypeSet({{QStringLiteral("1"), QStringLiteral("10")}});
    auto* chapters = openSettings<CategorySetViewController>(1);
    ASSERT_TRUE(chapters);
    ASSERT_TRUE(waitUntil([chapters] { return !chapters->loading(); }));
    ASSERT_EQ(chapters->dataSource().size(), 2);
    for (const CategoryDTOPtr& chapter : chapters->dataSource())
        EXPECT_EQ(chapter->bSelect, chapter->categoryId == u"3")
            << chapter->categoryName.toStdString();
    screenshot(QStringLiteral("exam-settings-chapters-ticked.png"));

    const QList<QuestionPtr> paper = drawPaper();
    // Group 30 in chapter 3 holds questions 5 to 7, so 10 asked yields 3, and chapter 2's four
    // never appear because it stays off.
    ASSERT_EQ(paper.size(), 3) << "the three type-1 questions of the ticked chapter";
    for (const QuestionPtr& question : paper)
        EXPECT_EQ(question->subCategory, u"30") << question->medicalId.toStdString();
}

// A book of 500 chapters under one part, a question in each.
BankContent fiveHundredChapters()
{
    // Chapters 2 to 501 sit under parent 1. Each has a group and a question numbered like the
    // chapter, and a name counted from one, so chapter id 501 is named 第500章.
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("中药学"));
    for (int chapter = 2; chapter <= 501; ++chapter) {
        bank.chapter(chapter, QStringLiteral("第%1章").arg(chapter - 1), 1, chapter)
            .group(chapter, chapter, 1)
            .question(chapter, chapter, QStringLiteral("第%1章的题").arg(chapter - 1));
    }
    return bank.content;
}

// The list of 500 chapters makes rows only in and near sight; scrolled to
// its end by the wheel, the last chapter is shown where it is and a press
// there ticks it, which 保存 keeps.
TEST_F(ExamSettingsTest, TheLastOfFiveHundredChaptersIsReachedAndTicked)
{
    installSubject(fiveHundredChapters(), QStringLiteral("exam_many_chapters"));
    auto* chapters = openSettings<CategorySetViewController>(1);
    ASSERT_TRUE(chapters);
    ASSERT_TRUE(waitUntil([chapters] { return !chapters->loading(); }));
    ASSERT_EQ(chapters->dataSource().size(), 500);
    TableView* table = chapters->tableView();
    const auto rowsMade = [table] { return table->findChildren<CategorySetCell*>().size(); };
    // Bound on the cells the table may hold: its height plus kPreparedMargin above and below,
    // divided by 44, plus 3. A table that made a cell for each of the 500 rows would pass it.
    const qsizetype most = (table->height() + 2 * TableView::kPreparedMargin) / 44 + 3;
    EXPECT_LE(rowsMade(), most);

    PointerDriver pointer(window());
    const QPoint middle = WindowPoints::inWindow(table);
    // Wheels one notch at a time until the offset stops moving; `before` starts at (-1, -1) so the
    // first pass always runs, and the loop ends at the list's end.
    for (QPoint before(-1, -1); table->contentOffset() != before;) {
        before = table->contentOffset();
        pointer.wheel(middle, -1);
    }
    EXPECT_EQ(table->contentOffset(), table->maximumOffset());
    EXPECT_LE(rowsMade(), most) << "rows scrolled away lend their cells to rows coming in";

    const CategoryDTOPtr firstChapter = chapters->dataSource().first();
    const CategoryDTOPtr lastChapter = chapters->dataSource().last();
    ASSERT_FALSE(lastChapter->bSelect) << "none is ticked before a selection is saved";
    // Row 499 has a cell only because the scroll brought it into the prepared range.
    auto* lastRow = static_cast<CategorySetCell*>(table->cellAt(0, 499));
    ASSERT_TRUE(lastRow);
    EXPECT_TRUE(AccessibleControls::shownText(lastRow).contains(lastChapter->categoryName));
    press(lastRow);
    EXPECT_TRUE(lastChapter->bSelect);
    screenshot(QStringLiteral("exam-settings-last-of-500-chapters.png"));
    press(chapters->nextBtn());
    EXPECT_EQ(alertText(), QStringLiteral("提示|保存成功"));
    pressAlertButton(0);
    const StringDictionary saved = session().dbModel().categoryDic().value_or(StringDictionary());
    // 保存 writes every chapter, "1" for the ticked last one and "0" for the rest, not only those
    // the user changed.
    EXPECT_EQ(saved.size(), 500);
    EXPECT_EQ(saved.value(lastChapter->categoryId), u"1");
    EXPECT_EQ(saved.value(firstChapter->categoryId), u"0");
}

// Rows 0 and 1 both open screens that cast to ExamSettingsListController. With no subject
// installed, 保存 alerts, keeps the screen on top and leaves no "db" key in ksDic.
TEST_F(ExamSettingsTest, SavingWithoutASubjectSaysSoAndWritesNothing)
{
    for (int row = 0; row < 2; ++row) {
        auto* list = openSettings<ExamSettingsListController>(row);
        ASSERT_TRUE(list) << row;
        press(list->nextBtn());
        EXPECT_EQ(alertText(), QStringLiteral("提示|请先选择科目，再进行考试设置")) << row;
        if (row == 0)
            screenshot(QStringLiteral("exam-settings-no-subject.png"));
        pressAlertButton(0);
        EXPECT_EQ(top(), list) << "stays to let the user go and choose one";
        EXPECT_FALSE(session().dbModel().ksDic().contains(QStringLiteral("db")));
        backHome();
    }
}

} // namespace
