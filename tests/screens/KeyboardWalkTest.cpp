// Every screen by keyboard alone: a walk over a table of steps (KeyboardWalk),
// the screen each starts on, the keys pressed at the window and what must
// hold once they are pressed. Wherever the focus stands on a control, its
// ring must stand out; on the screens marked so, the focus sweep goes round
// every stop.
#include "tests/screens/KeyboardWalk.h"
#include "accounts/screens/LoginViewController.h"
#include "accounts/screens/RegisterViewController.h"
#include "catalogue/screens/CategoryViewController.h"
#include "catalogue/screens/ThirdCategoryViewController.h"
#include "platform/AlertView.h"
#include "platform/FocusRing.h"
#include "platform/NavigationController.h"
#include "platform/SegmentBar.h"
#include "platform/Switch.h"
#include "platform/Window.h"
#include "prep/PrepClock.h"
#include "prep/screens/ExamDatePicker.h"
#include "prep/screens/MockExamStartViewController.h"
#include "prep/screens/PaperReportViewController.h"
#include "prep/screens/StudyReportViewController.h"
#include "prep/screens/TimedExamViewController.h"
#include "presentation/NormalSelectView.h"
#include "presentation/NoteBookViewController.h"
#include "presentation/QuestionCardViewController.h"
#include "presentation/QuestionViewController.h"
#include "presentation/TiankongQView.h"
#include "screens/ApplicationSettingViewController.h"
#include "screens/CategorySetViewController.h"
#include "screens/ExamGuideContentViewController.h"
#include "screens/ExamGuideViewController.h"
#include "screens/ExamHelperViewController.h"
#include "screens/QCategoryViewController.h"
#include "screens/SearchMenuViewController.h"
#include "screens/SearchViewController.h"
#include "screens/SettingViewController.h"
#include "screens/TypeSettingViewController.h"
#include "tests/screens/FocusSweep.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestBank.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

namespace {

// Chapter 阴阳学说: three single choices (right answers A) and a fill-in
// question (血); a guide section longer than the window.
BankContent walkBank()
{
    // Two chapters: 中医基础理论 at the top and 阴阳学说 beneath it, whose group 20 holds the three single
    // choices the practice steps answer; chapter 2 is the one opened by the first Down Enter on
    // the chapter level.
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("中医基础理论")).chapter(2, QStringLiteral("阴阳学说"), 1, 1);
    bank.group(20, 2, 1);
    for (int id = 1; id <= 3; ++id)
        bank.question(id, 20, QStringLiteral("阴阳题%1").arg(id));
    // Group 21 holds question 4, the fill-in, which the practice steps reach by two presses of
    // Right from question 2; its blank takes the 血 typed later.
    bank.group(21, 2, 10);
    bank.question(4, 21, QStringLiteral("肝藏____。"), QStringLiteral("血"));
    // Sixty copies of one line make the section taller than the window, so the guide text steps
    // can check that End, PageUp and Home really move it; a short section would not scroll at all.
    bank.guide(QStringLiteral("考试简介"), QStringLiteral("考试分为两个单元。\n").repeated(60));
    return bank.content;
}

// Saved into the model before the walk, this catalogue gives 科目选择 one profession, 中医, with one
// subject, so tab:list Down Enter reaches the subject list of 中医.
const char* const kCatalogue = R"([{"name": "中医", "imgType": "zhongyi", "address": [
    {"DQname": "全国", "subject": [
        {"Subname": "中医执业医师", "ver": 1, "dir1": "zy", "dir2": "zyys",
         "downlink": "http://127.0.0.1:9/zy_zyys.zip"}]}]}])";

// The walk, the window, the session and checks such as onTop, focusOn and alertSays all come from
// KeyboardWalk.
class KeyboardWalkTest : public KeyboardWalk {};

TEST_F(KeyboardWalkTest, EveryScreenAnswersTheKeyboardAlone)
{
    // The bank is installed before any step runs, so every screen the walk opens reads the
    // chapters and questions built above.
    installSubject(walkBank(), QStringLiteral("walk_bank"));
    session().dbModel().savejson(QString::fromUtf8(kCatalogue));
    // The error book's filter on the list on top.
    const auto errorBook = [this] {
        // On any other screen the filter comes back as a default ErrorBookFilter, so a check on it
        // fails instead of dereferencing a null pointer.
        auto* list = qobject_cast<QCategoryViewController*>(shown());
        return list ? list->errorBookFilter() : ErrorBookFilter{};
    };
    // Each step names the screen it starts on, the keys pressed, what must hold and the check for
    // it; a trailing true marks the step for the focus sweep. Keys are separated by spaces: quoted
    // text is typed, S-, A- and C- stand for Shift, Alt and Ctrl as the descriptions read, and
    // tab: names the stop by the same names focusOn uses. Each step starts where the one before it
    // left off, so the order of the table matters.
    const Step steps[] = {
        // 主要功能: Tab stays on the page shown; the grid opens by Space.
        {"home", "tab:习题集 Space", "习题集 opens",
         onTop<QCategoryViewController>(QStringLiteral("习题集"))},
        {"习题集", "Down Enter", "the chapter level opens",
         both(onTop<QCategoryViewController>(QStringLiteral("中医基础理论")),
              [this] {
                  // The title must carry the chapter opened after the separator; on a mismatch the
                  // message shows the title the window actually has.
                  return window()->windowTitle() == u"Orvane — 中医基础理论"
                             ? ::testing::AssertionSuccess()
                             : ::testing::AssertionFailure()
                                   << window()->windowTitle().toStdString();
              }),
         true},
        {"chapters", "Down Enter", "practice opens on the first question",
         both(onTop<QuestionViewController>(QStringLiteral("阴阳学说")),
              that([this] { return shownId() == u"1"; }, "not the first question"))},
        {"practice", "Right", "the second question",
         that([this] { return shownId() == u"2"; }, "no page turned")},
        {"practice", "B Enter", "answered B and marked",
         that([this] { return practice()->qView()->answerLab()->isVisible(); }, "not marked")},
        {"practice", "S", "a favourite",
         that([this] { return practice()->collectBtn()->isSelected(); }, "no star")},
        {"practice", "N", "the note editor opens with the typing",
         both(onTop<NoteBookViewController>(), focusOn(QStringLiteral("笔记")))},
        {"note", "'记住阴阳' Tab", "Tab leaves the note for 提交",
         both(focusOn(QStringLiteral("提交")),
              that(
                  [this] {
                      // The text must still be exactly 记住阴阳 after Tab: had Tab been typed into the
                      // editor, the text would end in a tab character and this check would fail.
                      auto* note = qobject_cast<NoteBookViewController*>(shown());
                      return note && note->noteTextView()->toPlainText() == u"记住阴阳";
                  },
                  "the note lost its text")),
         true},
        {"note", "S-Tab", "Shift+Tab goes back into the note", focusOn(QStringLiteral("笔记"))},
        {"note", "Esc", "back to practice", onTop<QuestionViewController>()},
        {"practice", "Right Right tab:第1个空格 '血' Enter", "the blank is confirmed",
         that(
             [this] {
                 // Practice was left on question 2, so Right Right lands on question 4, the
                 // fill-in; the answer label shows only once the blank is confirmed with Enter.
                 return shownId() == u"4" && practice()->tkQView()->answerLab()->isVisible();
             },
             "the fill-in is not confirmed")},
        {"practice", "C", "C opens 题卡 on a question without options",
         onTop<QuestionCardViewController>(QStringLiteral("题卡"))},
        {"题卡", "Right", "→ shows the wrong questions",
         that(
             [this] {
                 // Right from the All filter must select the Wrong filter; the card is looked up
                 // afresh, so a screen other than 题卡 fails the check.
                 auto* card = qobject_cast<QuestionCardViewController*>(shown());
                 return card && card->filterButton(CardFilter::Wrong)->isSelected();
             },
             "the tab stayed")},
        {"题卡", "Right Left Left", "← back to all of them",
         that(
             [this] {
                 // From Wrong, Right moves one tab on, Left brings it back to Wrong and a second
                 // Left to All; All ends selected only if ← steps back one tab at a time.
                 auto* card = qobject_cast<QuestionCardViewController*>(shown());
                 return card && card->filterButton(CardFilter::All)->isSelected();
             },
             "the tab stayed"),
         true},
        {"题卡", "Esc", "back to practice", onTop<QuestionViewController>()},
        {"practice", "Esc", "back to the chapters, the keys on their list",
         both(onTop<QCategoryViewController>(QStringLiteral("中医基础理论")),
              focusOn(QStringLiteral("list")))},
        {"chapters", "Down", "one current row, the ring on it",
         that(
             [this] {
                 // Exactly one row may stand current, and the ring must sit on that row, so a row
                 // made current earlier cannot stay lit beside the one Down moved to.
                 return currentRows() == 1 && FocusRing::of(window())->target() &&
                        qobject_cast<TableViewCell*>(FocusRing::of(window())->target())
                            ->isCurrent();
             },
             "two rows stand current")},
        {"chapters", "Backspace A-Left", "Backspace and Alt+← go back twice",
         onTop<MainViewController>()},

        // 错题: the filter above the chapters by Tab, its sources by ← and →.
        {"home", "tab:错题 Space", "错题 opens",
         onTop<QCategoryViewController>(QStringLiteral("错题"))},
        {"错题", "Down Enter", "the chapters under the error book's filter",
         that(
             [this] {
                 // The error book's chapters carry a filter bar above the list; without one, the
                 // Tab and → steps below would have nothing to reach.
                 auto* list = qobject_cast<QCategoryViewController*>(shown());
                 return list && list->errorBookBar();
             },
             "no filter"),
         true},
        {"错题 chapters", "tab:显示已掌握 Space", "mastered questions asked for",
         that([errorBook] { return errorBook().withMastered; }, "the switch stayed off")},
        {"错题 chapters", "tab:list Right", "→ shows the mistakes made in practice",
         that([errorBook] { return errorBook().source == AnswerRecord::Source::Practice; },
              "the source stayed")},
        {"错题 chapters", "Backspace Backspace", "back home", onTop<MainViewController>()},

        // 更多功能: the menu is a list of the keyboard.
        {"home", "tab:更多功能 Space", "the menu page",
         that([this] { return home()->selectType() == 1; }, "the page stayed"), true},
        {"更多功能", "tab:list Down Down Enter", "软件设置",
         onTop<ApplicationSettingViewController>(QStringLiteral("软件设置")), true},
        {"软件设置", "tab:夜间模式 Space", "night mode",
         that([this] { return m_app.isNightOn(); }, "still day")},
        {"软件设置", "Space Esc", "day again, and back home",
         both(that([this] { return !m_app.isNightOn(); }, "still night"),
              onTop<MainViewController>())},
        {"更多功能", "tab:list Home Down Enter", "考试设置", onTop<SettingViewController>()},
        {"考试设置", "Down Enter", "题型设置, the keys in its first count",
         both(onTop<TypeSettingViewController>(QStringLiteral("题型设置")),
              that([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; },
                   "no field has the keys")),
         true},
        {"题型设置", "tab:保存 Space", "saved", alertSays(QStringLiteral("提示|保存成功"))},
        {"保存成功", "Enter", "back to 考试设置", onTop<SettingViewController>()},
        {"考试设置", "Down Enter", "章节设置", onTop<CategorySetViewController>(), true},
        {"章节设置", "Esc Esc", "back home", onTop<MainViewController>()},
        {"更多功能", "tab:list Home Down Down Down Down Enter", "使用帮助",
         onTop<ExamHelperViewController>(QStringLiteral("使用帮助"))},
        {"使用帮助", "PageDown", "the text reads on",
         that(
             [this] {
                 // A scroll bar value above zero means PageDown moved the help text; it starts at
                 // zero.
                 auto* help = qobject_cast<ExamHelperViewController*>(shown());
                 return help && help->useHelperTextView()->verticalScrollBar()->value() > 0;
             },
             "the text did not scroll")},
        {"使用帮助", "Esc", "back home", onTop<MainViewController>()},
        {"更多功能", "tab:list Home Down Down Down Down Down Enter", "正在下载",
         onTop<ViewController>(QStringLiteral("正在下载"))},
        {"正在下载", "Backspace", "back home", onTop<MainViewController>()},
        {"更多功能", "tab:list End Up Up Enter", "注销登录 asks",
         alertSays(QStringLiteral("提示|是否要注销登录"))},
        {"注销登录", "Esc", "取消: still signed in",
         both(alertSays(QString()), onTop<MainViewController>())},
        {"更多功能", "tab:list Home Enter", "选择科目 over the home screen",
         both(onTop<CategoryViewController>(),
              that([this] { return window()->presentedViewController() != nullptr; },
                   "not presented"))},
        {"科目选择", "Tab Space",
         "Tab stays on the presented stack: nothing opens beneath, and the keys stay on 重试",
         both(that(
                  [this] {
                      // Both must hold: the presented stack still shows CategoryViewController on
                      // top, and the focus widget is named 重试. Had Tab escaped to the home screen
                      // beneath, Space would have opened something there.
                      return window()->presentedViewController() &&
                             qobject_cast<CategoryViewController*>(shown());
                  },
                  "something beneath was pressed"),
              that([] { return nameOf(QApplication::focusWidget()) == u"重试"; },
                   "the keys left 重试")),
         true},
        {"科目选择", "tab:list Down Enter", "the subjects of 中医",
         onTop<ThirdCategoryViewController>(), true},
        {"科目", "Esc", "back to the professions", onTop<CategoryViewController>()},
        {"科目选择", "Esc", "the stack closes",
         both(onTop<MainViewController>(),
              that([this] { return !window()->presentedViewController(); }, "still presented"))},

        // 备考 and the timed paper.
        {"home", "tab:备考 Space", "the 备考 page",
         that([this] { return home()->selectType() == 2; }, "the page stayed"), true},
        {"备考", "tab:设置 Space", "the date sheet, the keys on its calendar",
         that(
             [this] {
                 // The picker must exist under the prep page, and the focus widget must lie inside
                 // its calendar, not beneath the sheet.
                 return home()->prepPage()->findChild<ExamDatePicker*>() &&
                        home()->prepPage()->findChild<QCalendarWidget*>()->isAncestorOf(
                            QApplication::focusWidget());
             },
             "no sheet, or the keys beneath it"),
         true},
        {"date sheet", "Right Enter", "Enter on a day takes it",
         that(
             [this] {
                 // The calendar opens on PrepClock::today(), so Right moves it one day on and
                 // Enter takes that day: the stored date is today plus one and the picker is gone.
                 return !home()->prepPage()->findChild<ExamDatePicker*>() &&
                        session().store()->examDate(session().subject()) ==
                            PrepClock::today().addDays(1);
             },
             "no exam date")},
        {"备考", "tab:修改 Space Esc", "Escape closes the sheet, the keys back on 修改",
         both(that([this] { return !home()->prepPage()->findChild<ExamDatePicker*>(); },
                   "the sheet stays"),
              focusOn(QStringLiteral("修改")))},
        {"备考", "tab:学习报告 Space", "学习报告", onTop<StudyReportViewController>(), true},
        {"学习报告", "Esc", "back to the 备考 page", onTop<MainViewController>()},
        {"备考", "tab:全真模考 Space", "the paper's summary",
         both(onTop<MockExamStartViewController>(),
              that(
                  [this] {
                      // The paper loads after the screen appears, so the check waits until it
                      // holds questions; 开始考试 needs a paper.
                      auto* start = qobject_cast<MockExamStartViewController*>(shown());
                      return waitUntil([start] { return !start->paper().isEmpty(); });
                  },
                  "no paper")),
         true},
        {"全真模考", "tab:开始考试 Enter", "the exam room", onTop<TimedExamViewController>(), true},
        {"exam", "B", "a letter chooses",
         that([this] { return exam()->paper().at(0)->currentAnswer == u"B"; }, "nothing chosen")},
        {"exam", "Right 1", "→ turns, a digit chooses",
         that(
             [this] {
                 // After B answered question 0, Right turns to index 1, and the digit 1 chooses
                 // the first option, A.
                 return exam()->index() == 1 && exam()->paper().at(1)->currentAnswer == u"A";
             },
             "no turn or no choice")},
        {"exam", "tab:交卷 Space", "交卷 asks, 继续答题 chosen",
         that(
             [this] {
                 // The last visible alert must have its first button, 继续答题, chosen, and its
                 // message must count exactly the questions still unanswered, so a stray Enter
                 // goes on answering instead of handing in.
                 const QList<AlertView*> alerts = AlertView::visibleAlerts(window());
                 return !alerts.isEmpty() && alerts.last()->chosenButton() == 0 &&
                        alerts.last()->button(0)->text() == u"继续答题" &&
                        alerts.last()->message() ==
                            QStringLiteral("还有%1题未答，确定交卷吗？").arg(exam()->unanswered());
             },
             "no question, or the hand-in is chosen")},
        {"exam alert", "Enter", "a stray Enter goes on answering",
         both(alertSays(QString()), onTop<TimedExamViewController>())},
        {"exam", "tab:交卷 Space Space Space", "a stray Space presses nothing in the alert",
         that(
             [this] {
                 // The first Space opens the alert; the next two must neither close it nor open
                 // another, and 继续答题 must still be chosen.
                 const QList<AlertView*> alerts = AlertView::visibleAlerts(window());
                 return alerts.size() == 1 && alerts.last()->chosenButton() == 0;
             },
             "the alert went")},
        {"exam alert", "Esc", "Escape goes on answering too",
         both(alertSays(QString()), onTop<TimedExamViewController>())},
        {"exam", "tab:交卷 Space Tab Enter", "交卷 chosen and pressed hands in",
         [this] {
             // Handing in does not put the report on top at once, so the check waits for
             // PaperReportViewController before failing with "no report".
             return waitUntil([this] { return qobject_cast<PaperReportViewController*>(shown()); })
                        ? ::testing::AssertionSuccess()
                        : ::testing::AssertionFailure() << "no report";
         },
         true},
        {"考试报告", "Esc", "back to the 备考 page", onTop<MainViewController>()},

        // Search and the guide.
        {"home", "tab:搜索 Space", "搜索", onTop<SearchMenuViewController>(QStringLiteral("搜索"))},
        {"搜索", "Down Enter", "搜索题目 with the typing in its field",
         both(onTop<SearchViewController>(QStringLiteral("搜索题目")),
              focusOn(QStringLiteral("搜索关键词")))},
        {"搜索题目", "'阴阳' Enter tab:list Down Enter", "a found question opens",
         onTop<QuestionViewController>(QStringLiteral("搜索"))},
        {"search result", "Esc Esc Esc", "home", onTop<MainViewController>()},
        {"home", "tab:主要功能 Space tab:考试指南 Enter", "考试指南 (Enter presses it too)",
         onTop<ExamGuideViewController>(QStringLiteral("考试指南")), true},
        {"考试指南", "Down Enter", "its first section", onTop<ExamGuideContentViewController>()},
        {"guide text", "End", "End reads to the end of a long section",
         that(
             [this] {
                 // The long section must be scrollable at all, and End must leave its offset at
                 // the very bottom, not just somewhat lower.
                 ScrollView* text = qobject_cast<BaseViewController*>(shown())->scrollView();
                 return text->scrollsVertically() && text->contentOffset() == text->maximumOffset();
             },
             "the text did not scroll")},
        {"guide text", "PageUp Up Home", "and back to its start",
         that(
             [this] {
                 // PageUp and Up alone might stop short of the top; the check passes only when
                 // Home has returned the offset to its minimum.
                 ScrollView* text = qobject_cast<BaseViewController*>(shown())->scrollView();
                 return text->contentOffset() == text->minimumOffset();
             },
             "the text stayed down")},
        {"guide text", "Esc Esc", "home", onTop<MainViewController>()},

        // The application's keys.
        {"home", "F1", "使用帮助, which lists the keys",
         both(onTop<ExamHelperViewController>(QStringLiteral("使用帮助")),
              that(
                  [this] {
                      // The help text must name each key the walk uses, together with 继续答题; the
                      // loop fails on the first name missing.
                      const QString text = qobject_cast<ExamHelperViewController*>(shown())
                                               ->useHelperTextView()
                                               ->toPlainText();
                      for (const char* key : {"Shift+Tab", "Backspace", "Alt+←", "F1", "Ctrl+Q",
                                              "Home/End", "PageUp/PageDown", "继续答题"}) {
                          if (!text.contains(QString::fromUtf8(key)))
                              return false;
                      }
                      return true;
                  },
                  "a key is missing from the list"))},
        {"使用帮助", "F1 Esc", "one 使用帮助, gone again", onTop<MainViewController>()},
        {"home", "C-Q", "the window closes",
         that([this] { return !window()->isVisible(); }, "the window stays")},
    };
    // Steps run in table order from the home screen, each on the screen the step before left
    // shown.
    walk(steps, std::size(steps));
}

// The forms: Enter moves on from field to field and sends the form from the
// last one or from its button (the account check answers at once here: no
// service is asked for a malformed account).
TEST_F(KeyboardWalkTest, FormsSendOnEnter)
{
    // The login screen is pushed straight onto the stack; its fields are cleared so the checks on
    // an empty password and a typed account do not depend on remembered values.
    stack()->pushViewController(new LoginViewController(m_signIn->signIn()));
    auto* login = qobject_cast<LoginViewController*>(top());
    ASSERT_TRUE(login);
    login->nameTF()->clear();
    login->passwordTF()->clear();
    const Step loginSteps[] = {
        {"登录", "", "the account field takes the typing",
         focusOn(QStringLiteral("请输入您的账号")), true},
        {"登录", "'zhang' Enter", "Enter moves on to the password",
         focusOn(QStringLiteral("请输入您的密码"))},
        {"登录", "Enter", "Enter there signs in: the form is checked",
         alertSays(QStringLiteral("提示|密码不能为空！"))},
        {"alert", "Esc", "the keys back in the password field",
         both(alertSays(QString()), focusOn(QStringLiteral("请输入您的密码")))},
        {"登录", "tab:免费注册 Enter", "registration opens",
         onTop<RegisterViewController>(QStringLiteral("免费注册"))},
    };
    walk(loginSteps, std::size(loginSteps));
    auto* form = qobject_cast<RegisterViewController*>(top());
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->reginstBtn());
    // The register button's rectangle in window coordinates must lie whole inside the window, or
    // the keys could reach a button no one sees.
    const QRect button(form->reginstBtn()->mapTo(window(), QPoint()), form->reginstBtn()->size());
    EXPECT_TRUE(window()->rect().contains(button)) << "立即注册 lies whole in the window";
    const Step registerSteps[] = {
        {"免费注册", "", "the first field takes the typing",
         focusOn(QStringLiteral("请输入用户名")), true},
        {"免费注册", "'zhang' Enter Enter Enter Enter Enter", "Enter walks down to the last field",
         focusOn(QStringLiteral("请输入姓名"))},
        {"免费注册", "Enter", "Enter in the last field registers: the form is checked",
         that([this] { return !alertText().isEmpty(); }, "nothing was sent")},
        {"alert", "Enter", "the alert goes", alertSays(QString())},
        {"免费注册", "tab:立即注册 Enter", "Enter on 立即注册 registers too",
         that([this] { return !alertText().isEmpty(); }, "nothing was sent")},
        {"alert", "Esc Esc", "back to 登录", onTop<LoginViewController>()},
    };
    walk(registerSteps, std::size(registerSteps));
}

} // namespace
