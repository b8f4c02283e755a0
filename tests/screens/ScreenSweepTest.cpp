// Every screen the tests reach: each visible, enabled button, row and field
// is the topmost widget at its own centre, so a person can press it, no
// button takes the keyboard when clicked (Space would press it again),
// every visible control has a name and its kind's role for a screen reader,
// and Tab round the screen shows the focus ring at every stop.
#include "platform/Announcer.h"
#include "presentation/NormalSelectView.h"
#include "presentation/NoteBookListViewController.h"
#include "presentation/NoteBookViewController.h"
#include "presentation/QuestionCardViewController.h"
#include "presentation/QuestionViewController.h"
#include "screens/CategoryTipCell.h"
#include "screens/ExamGuideViewController.h"
#include "screens/QCategoryViewController.h"
#include "screens/SearchMenuViewController.h"
#include "screens/SettingViewController.h"
#include "tests/screens/AccessibleSweep.h"
#include "tests/screens/FocusSweep.h"
#include "tests/screens/SweptHome.h"

#include <QAbstractButton>
#include <QRegularExpression>

namespace {

// Each sweep call checks the screen on top in one pass: reachability by pointer, screen-reader
// names and roles, click focus on buttons, and Tab focus. m_swept counts the sweeps that finished,
// so the final total shows the walk reached its end.
class ScreenSweepTest : public SweptHome {
protected:
    // Records the covered controls of the screen on top.
    void sweep(const char* screen)
    {
        // Pending layout and paint events run first, so the checks see the screen as it is now
        // shown and not as it was before the last click.
        QCoreApplication::processEvents();
        EXPECT_TRUE(WindowPoints::everyControlReachable(window())) << screen;
        const QStringList unreadable = AccessibleSweep::faults(window());
        EXPECT_TRUE(unreadable.isEmpty()) << screen << ", for a screen reader:\n"
                                          << qPrintable(unreadable.join(u'\n'));
        for (const QAbstractButton* button : window()->findChildren<QAbstractButton*>()) {
            if (!button->isVisible())
                continue;
            // Qt::StrongFocus and Qt::WheelFocus both contain the ClickFocus bit, so only buttons
            // left at TabFocus or NoFocus pass. Hidden buttons are skipped because no one can
            // click them.
            EXPECT_FALSE(button->focusPolicy() & Qt::ClickFocus)
                << screen << ": a click leaves the keys on " << button->metaObject()->className()
                << " " << qPrintable(button->objectName()) << " " << qPrintable(button->text());
        }
        const QStringList unseen = FocusSweep::faults(window());
        EXPECT_TRUE(unseen.isEmpty()) << screen << ", by keyboard:\n"
                                      << qPrintable(unseen.join(u'\n'));
        ++m_swept;
    }
    // Returns null and records a failure naming the class actually on top when the top screen is
    // not a Screen. The callers then ASSERT on the result, so the walk stops there.
    template <typename Screen> Screen* topAs()
    {
        auto* screen = qobject_cast<Screen*>(top());
        EXPECT_TRUE(screen) << "on top: " << top()->metaObject()->className();
        return screen;
    }
    // Pops straight off the navigation stack without pressing any back control. Each back()
    // therefore undoes exactly one push.
    void back() { stack()->popViewController(); }
    // 21 at the end of the full walk: home twice, five menu rows, three 考试设置 screens, two search
    // screens, two guide screens, the three 习题集 levels, practice, the note editor, 随机练习 and the
    // note list.
    int m_swept = 0;
};

// One parent chapter (1) with one chapter (2), a group 20 in that chapter, and four questions,
// 阴阳题1 to 阴阳题4. A guide entry and a user note and status on the first two questions give those
// screens content to show.
BankContent sweepBank()
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("中医基础理论")).chapter(2, QStringLiteral("阴阳学说"), 1, 1);
    bank.group(20, 2, 1);
    for (int id = 1; id <= 4; ++id)
        bank.question(id, 20, QStringLiteral("阴阳题%1").arg(id));
    bank.guide(QStringLiteral("考试简介"), QStringLiteral("考试分为两个单元。"));
    bank.content.questions[0].userNote = QStringLiteral("记住阴阳互根");
    bank.content.questions[1].userStatus = QStringLiteral("2");
    return bank.content;
}

// One long walk from the home screen. Each block returns to home with as many back() calls as it
// pushed, because the next block clicks home controls, and any ASSERT ends the whole walk.
TEST_F(ScreenSweepTest, EveryControlIsTopmostAtItsCentre)
{
    installSubject(sweepBank());
    sweep("home, functions");
    // The search button is on the keyboard's way too.
    m_home->gridButton(HomeFunction::ChapterPractice)->setFocus();
    bool reached = false;
    // At most 40 Tab presses, so a focus chain that never reaches the search button fails here
    // instead of cycling forever.
    for (int i = 0; i < 40 && !reached; ++i) {
        WindowPoints::pressKey(window(), Qt::Key_Tab);
        reached = QApplication::focusWidget() == m_home->rightBarItem();
    }
    EXPECT_TRUE(reached) << "Tab reaches the search button";

    ASSERT_TRUE(WindowPoints::click(m_home->settingBtn()));
    sweep("home, more functions");
    // Rows of the 更多功能 menu, each opening a screen that one back() closes. Row 1 (考试设置) is left
    // out here because it is walked below with its two sub-screens.
    const struct {
        int row;
        const char* name;
    } menu[] = {
        {2, "软件设置"}, {3, "关于软件"}, {4, "使用帮助"}, {5, "正在下载"}, {8, "题型解释"}};
    for (const auto& entry : menu) {
        tapMenuRow(entry.row);
        ASSERT_NE(top(), m_home) << entry.name;
        sweep(entry.name);
        back();
    }
    tapMenuRow(1);
    auto* settings = topAs<SettingViewController>();
    ASSERT_TRUE(settings);
    sweep("考试设置");
    for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(WindowPoints::click(settings->tableView()->cellAt(0, row)));
        sweep(row == 0 ? "考试设置, types" : "考试设置, chapters");
        back();
    }
    back();
    // Switches home back from the menu tab to its grid. The search, guide and practice blocks
    // below press controls on that grid.
    ASSERT_TRUE(WindowPoints::click(m_home->zhinanBtn()));

    ASSERT_TRUE(WindowPoints::click(m_home->rightBarItem()));
    auto* searchMenu = topAs<SearchMenuViewController>();
    ASSERT_TRUE(searchMenu);
    sweep("搜索");
    ASSERT_TRUE(WindowPoints::click(searchMenu->tableView()->cellAt(0, 0)));
    sweep("search");
    back();
    back();

    ASSERT_TRUE(WindowPoints::click(m_home->gridButton(HomeFunction::ExamGuide)));
    auto* guide = topAs<ExamGuideViewController>();
    ASSERT_TRUE(guide);
    sweep("考试指南");
    ASSERT_TRUE(WindowPoints::click(guide->tableView()->cellAt(0, 0)));
    sweep("guide text");
    back();
    back();

    ASSERT_TRUE(WindowPoints::click(m_home->gridButton(HomeFunction::ChapterPractice)));
    auto* parents = topAs<QCategoryViewController>();
    ASSERT_TRUE(parents);
    sweep("习题集");
    ASSERT_TRUE(WindowPoints::click(parents->tableView()->cellAt(0, 0)));
    auto* chapters = topAs<QCategoryViewController>();
    ASSERT_TRUE(chapters);
    sweep("习题集, chapters");
    // Chapter rows are CategoryTipCell; their tip button opens the question card for that chapter.
    auto* row = static_cast<CategoryTipCell*>(chapters->tableView()->cellAt(0, 0));
    ASSERT_TRUE(WindowPoints::click(row->tipBtn()));
    auto* card = topAs<QuestionCardViewController>();
    ASSERT_TRUE(card);
    sweep("题卡");
    ASSERT_TRUE(WindowPoints::click(card->tableView()->cellAt(0, 0)));
    auto* practice = topAs<QuestionViewController>();
    ASSERT_TRUE(practice);
    sweep("practice from the card");
    ASSERT_TRUE(WindowPoints::click(practice->recordBtn()));
    ASSERT_TRUE(topAs<NoteBookViewController>());
    sweep("我的笔记, editor");
    // Five pops, one per push since 习题集: editor, practice, card, chapters, parents.
    back();
    back();
    back();
    back();
    back();

    ASSERT_TRUE(WindowPoints::click(m_home->gridButton(HomeFunction::RandomPractice)));
    auto* random = topAs<QuestionViewController>();
    ASSERT_TRUE(random);
    // The busy overlay would lie over the controls, so the sweep would fail the topmost check
    // until loading ends.
    waitUntilLoaded();
    sweep("随机练习");
    // A screen reader hears each page as it turns, and the verdict once confirmed.
    const auto heard = [this] { return Announcer::lastAnnouncement(window()); };
    // Captures the single-digit page number. An announcement such as 第2题 / 共4题，A1型题：阴阳题3 yields 2.
    const QRegularExpression page(QStringLiteral("^第(\\d)题 / 共\\d+题，A1型题：阴阳题\\d$"));
    EXPECT_EQ(page.match(heard()).captured(1), QStringLiteral("1")) << qPrintable(heard());
    ASSERT_TRUE(WindowPoints::click(random->nextBtn()));
    EXPECT_EQ(page.match(heard()).captured(1), QStringLiteral("2")) << qPrintable(heard());
    // Confirming the answer shows the answer label, and the test expects the label's text to be
    // the last thing announced.
    ASSERT_TRUE(WindowPoints::click(random->qView()->okBtn()));
    EXPECT_TRUE(random->qView()->answerLab()->isVisible());
    EXPECT_EQ(heard(), random->qView()->answerLab()->text());
    back();

    ASSERT_TRUE(WindowPoints::click(m_home->gridButton(HomeFunction::Notes)));
    auto* notes = topAs<QCategoryViewController>();
    ASSERT_TRUE(notes);
    ASSERT_TRUE(WindowPoints::click(notes->tableView()->cellAt(0, 0)));
    ASSERT_TRUE(topAs<QCategoryViewController>());
    waitUntilLoaded(); // the chapters count under the busy overlay, as a candidate sees
    ASSERT_TRUE(WindowPoints::click(topAs<QCategoryViewController>()->tableView()->cellAt(0, 0)));
    ASSERT_TRUE(topAs<NoteBookListViewController>());
    waitUntilLoaded();
    sweep("我的笔记, list");
    EXPECT_EQ(m_swept, 21);
}

} // namespace
