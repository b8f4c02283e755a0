/*
 * Defines the timed steps of the window walk. Each step pairs a prepare that navigates, untimed,
 * to where one press remains and returns that control (or null), a shown predicate polled after
 * the press until the result is on screen, an optional leave that undoes the step, and a baseline
 * that does the same data work straight on the bank. When a baseline needs what prepare saw (a
 * chapter, a question, a paper), both lambdas capture one shared_ptr that prepare fills. Helpers
 * walk from the home screen through its tabs and grid buttons; windowSteps returns the steps in
 * the order they are registered and run.
 */
#include "bench/WindowSteps.h"

#include "bank/CategoryModel.h"
#include "bank/DAO.h"
#include "bank/QuestionSearch.h"
#include "platform/AlertView.h"
#include "platform/ImageButton.h"
#include "prep/MockPaper.h"
#include "prep/PaperMarking.h"
#include "prep/PrepClock.h"
#include "prep/ReviewSchedule.h"
#include "prep/StudyReport.h"
#include "prep/screens/MockExamStartViewController.h"
#include "prep/screens/PaperReportViewController.h"
#include "prep/screens/StudyReportViewController.h"
#include "prep/screens/TimedExamViewController.h"
#include "presentation/QuestionViewController.h"
#include "records/DisplayGroups.h"
#include "screens/CategorySetViewController.h"
#include "screens/ChapterCounts.h"
#include "screens/QCategoryViewController.h"
#include "screens/SearchMenuViewController.h"
#include "screens/SearchViewController.h"
#include "screens/SettingViewController.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

template <typename Screen> Screen* topAs(WindowWalk& walk)
{
    // Null when the top screen is not a Screen.
    return qobject_cast<Screen*>(walk.top());
}

// The screen on top is a Screen without a busy overlay, and ready by its own account.
template <typename Screen>
bool isShown(WindowWalk& walk, const std::function<bool(Screen*)>& ready = {})
{
    Screen* screen = topAs<Screen>(walk);
    // An empty ready function counts as ready.
    return screen && WindowWalk::settled(screen) && (!ready || ready(screen));
}

// Presses control and waits until a Screen is shown; the screen or nothing.
template <typename Screen>
Screen* open(WindowWalk& walk, QWidget* control, const std::function<bool(Screen*)>& ready = {})
{
    // Null when the press fails or the screen never becomes shown.
    if (!walk.tap(control) || !walk.waitUntil([&] { return isShown<Screen>(walk, ready); }))
        return nullptr;
    return topAs<Screen>(walk);
}

QWidget* homeControl(WindowWalk& walk, int tab, const std::function<QWidget*()>& control)
{
    // Going home first makes each prepare start from the same place, whatever screen the previous
    // step left.
    walk.backHome();
    // Tab 0 holds the grid of functions, tab 1 the settings and tab 2 the preparation page, as
    // used in this file.
    return walk.showTab(tab) ? control() : nullptr;
}

QWidget* gridButton(WindowWalk& walk, HomeFunction function)
{
    return homeControl(walk, 0, [&] { return walk.home()->gridButton(function); });
}

bool listReady(QCategoryViewController* list)
{
    // Ready once the counts are read and the table has a first cell.
    return !list->countsLoading() && list->tableView()->cellAt(0, 0);
}

// The chapters of the first unit in mode, their counts read.
QCategoryViewController* openChapters(WindowWalk& walk, HomeFunction function)
{
    // Two presses: the mode's grid button opens the units, then the first unit's cell opens its
    // chapters.
    auto* units = open<QCategoryViewController>(walk, gridButton(walk, function), listReady);
    return units ? open<QCategoryViewController>(walk, units->tableView()->cellAt(0, 0), listReady)
                 : nullptr;
}

bool practiceShown(QuestionViewController* screen)
{
    return !screen->model().isLoading() && screen->shownQuestion();
}

PracticeMode modeOf(HomeFunction function)
{
    // Every other function, such as the mock exam, counts as chapter practice.
    switch (function) {
    case HomeFunction::Statistics: return PracticeMode::Statistics;
    case HomeFunction::WrongQuestions: return PracticeMode::WrongQuestions;
    default: return PracticeMode::ChapterPractice;
    }
}

// The first level of a chapter list, and a unit's chapters with their counts.
QList<WindowStep> chapterListSteps(const QString& title, HomeFunction function)
{
    WindowStep units(title + QStringLiteral(" list"));
    // The timed press is the grid button itself, from home to the first level of the list.
    units.prepare = [function](WindowWalk& walk, int) { return gridButton(walk, function); };
    units.shown = [](WindowWalk& walk) {
        return isShown<QCategoryViewController>(walk, listReady);
    };
    units.baseline = [](WindowWalk& walk, int) {
        CategoryModel chapters(walk.session().databaseManager());
        const QList<CategoryDTOPtr> first = chapters.firstCategory();
        benchmark::DoNotOptimize(chapters.getChild(first.value(0)->categoryId));
    };
    WindowStep counted(title + QStringLiteral(" chapters"));
    // The units list is opened untimed; the timed press is its first row.
    counted.prepare = [function](WindowWalk& walk, int) -> QWidget* {
        auto* units = open<QCategoryViewController>(walk, gridButton(walk, function), listReady);
        return units ? units->tableView()->cellAt(0, 0) : nullptr;
    };
    counted.shown = [](WindowWalk& walk) {
        return isShown<QCategoryViewController>(walk, [&walk](QCategoryViewController* list) {
            // The units list sits at index 1 of the navigation stack, so the list shown must be a
            // different controller, the one pushed by the press.
            return list != walk.stack()->viewControllers().value(1) && listReady(list);
        });
    };
    counted.baseline = [function](WindowWalk& walk, int) {
        Session& session = walk.session();
        CategoryModel chapters(session.databaseManager());
        const QList<CategoryDTOPtr> level =
            chapters.getChild(chapters.firstCategory().value(0)->categoryId);
        // The error book selection is read only for wrong questions; other modes pass a null
        // pointer.
        std::optional<ErrorBookSelection> errorBook;
        if (function == HomeFunction::WrongQuestions)
            errorBook = ErrorBookSelection::read(*session.store(), session.subject(), {});
        benchmark::DoNotOptimize(ChapterCounts::read(
            session.databaseManager(), level, modeOf(function), errorBook ? &*errorBook : nullptr));
    };
    return {units, counted};
}

// A chapter of the first unit (a different one each round) opens on its first question.
WindowStep chapterStep()
{
    // Shared so that prepare can record which chapter the press opens and the baseline reads the
    // same one.
    auto chapterId = std::make_shared<QString>();
    WindowStep step(QStringLiteral("chapter → first question"));
    step.prepare = [chapterId](WindowWalk& walk, int round) -> QWidget* {
        auto* list = topAs<QCategoryViewController>(walk);
        // A chapter practice list with no child level on top is reused; otherwise the chapters are
        // opened again from home.
        if (!list || list->mode() != PracticeMode::ChapterPractice || list->hasChild())
            list = openChapters(walk, HomeFunction::ChapterPractice);
        if (!list)
            return nullptr;
        // Each round takes the next row, wrapping around: with 12 chapters, round 14 presses row
        // 2, and the uncounted round 0 presses row 0.
        const int row = round % int(list->dataSource().size());
        *chapterId = list->dataSource().at(row)->categoryId;
        return list->tableView()->cellAt(0, row);
    };
    step.shown = [](WindowWalk& walk) {
        return isShown<QuestionViewController>(walk, practiceShown);
    };
    // Going back leaves the chapter list on top, which the next round's prepare reuses.
    step.leave = [](WindowWalk& walk) { walk.back(); };
    step.baseline = [chapterId](WindowWalk& walk, int) {
        benchmark::DoNotOptimize(
            DAO(walk.session().databaseManager())
                .getQWithCategoryId(*chapterId, PracticeMode::ChapterPractice));
    };
    return step;
}

// The next question of a chapter in practice.
WindowStep pageTurnStep()
{
    // Holds the question shown before the press, so shown can wait for a different one.
    auto previous = std::make_shared<QuestionPtr>();
    WindowStep step(QStringLiteral("page turn"), 30);
    step.prepare = [previous](WindowWalk& walk, int) -> QWidget* {
        auto* practice = topAs<QuestionViewController>(walk);
        // At the chapter's end it opens again on its first question.
        if (practice &&
            practice->model().currentIndex() >= practice->model().questionArray().size()) {
            walk.back();
            practice = nullptr;
        }
        if (!practice) {
            QCategoryViewController* list = openChapters(walk, HomeFunction::ChapterPractice);
            practice = list ? open<QuestionViewController>(walk, list->tableView()->cellAt(0, 0),
                                                           practiceShown)
                            : nullptr;
        }
        if (!practice)
            return nullptr;
        *previous = practice->shownQuestion();
        return practice->nextBtn();
    };
    step.shown = [previous](WindowWalk& walk) {
        return isShown<QuestionViewController>(walk, [&](QuestionViewController* practice) {
            // The turn counts as shown only once the new question is in place and the slide has
            // finished.
            return practice->shownQuestion() != *previous && !practice->isSliding();
        });
    };
    step.baseline = [previous](WindowWalk& walk, int) {
        // The shown question's state read back from the bank, as a turn refreshes the next one.
        DAO(walk.session().databaseManager()).getHistoryInfo(*previous);
    };
    return step;
}

// A search whose results are matches rows (none: the screen says nothing was found).
WindowStep searchStep(const QString& name, const QString& keyword, int matches)
{
    WindowStep step(name);
    step.prepare = [keyword](WindowWalk& walk, int) -> QWidget* {
        auto* search = topAs<SearchViewController>(walk);
        // When the search screen is not on top, it is reached from home through the search menu's
        // first row.
        if (!search) {
            walk.backHome();
            // The home screen's button sits in the navigation bar.
            ImageButton* button = nullptr;
            // Of all buttons with that object name, the last visible one is kept.
            for (ImageButton* each :
                 walk.window()->findChildren<ImageButton*>(QStringLiteral("searchButton")))
                button = each->isVisible() ? each : button;
            auto* menu = open<SearchMenuViewController>(walk, button);
            search =
                menu ? open<SearchViewController>(walk, menu->tableView()->cellAt(0, 0)) : nullptr;
        }
        if (!search)
            return nullptr;
        // What is typed is not timed; the press on 搜索 is.
        search->searchTextFld()->setText(keyword);
        return search->searchBtn();
    };
    step.shown = [matches](WindowWalk& walk) {
        return isShown<SearchViewController>(walk, [matches](SearchViewController* search) {
            // With matches above zero the result count must equal it exactly; with zero the
            // no-result label must be visible.
            return !search->searching() && (matches > 0 ? search->resultCount() == matches
                                                        : search->noResultLabel()->isVisible());
        });
    };
    step.baseline = [keyword](WindowWalk& walk, int) {
        Session& session = walk.session();
        // The baseline finds the first matches in the installed bank, loads those questions and
        // numbers their display groups, as the screen's results need.
        QList<QuestionPtr> found =
            DAO(session.databaseManager())
                .getQuestionBySearchResult(QuestionSearch::firstMatches(
                    session.databaseManager(), session.installedDBPath(), keyword));
        numberDisplayGroups(found);
        benchmark::DoNotOptimize(found);
    };
    return step;
}

WindowStep chapterSettingsStep()
{
    WindowStep step(QStringLiteral("考题章节设置"));
    step.prepare = [](WindowWalk& walk, int) -> QWidget* {
        // The settings tab's cell at row 0, column 1 opens the settings menu, whose cell at row 0,
        // column 1 is the timed press.
        QWidget* examSettings = homeControl(
            walk, 1, [&] { return walk.home()->settingView()->settingTableView()->cellAt(0, 1); });
        auto* menu = open<SettingViewController>(walk, examSettings);
        return menu ? menu->tableView()->cellAt(0, 1) : nullptr;
    };
    step.shown = [](WindowWalk& walk) {
        return isShown<CategorySetViewController>(walk, [](CategorySetViewController* list) {
            return !list->loading() && list->tableView()->cellAt(0, 0);
        });
    };
    step.baseline = [](WindowWalk& walk, int) {
        benchmark::DoNotOptimize(DAO(walk.session().databaseManager()).getAllCategory());
    };
    return step;
}

WindowStep mockDrawStep()
{
    WindowStep step(QStringLiteral("模拟考试 draw"));
    step.prepare = [](WindowWalk& walk, int) { return gridButton(walk, HomeFunction::MockExam); };
    step.shown = [](WindowWalk& walk) {
        return isShown<QuestionViewController>(walk, practiceShown);
    };
    step.baseline = [](WindowWalk& walk, int) {
        DBPathModel& settings = walk.session().dbModel();
        // The draw uses the saved chapter and type settings, an empty dictionary for any that is
        // not saved.
        benchmark::DoNotOptimize(DAO(walk.session().databaseManager())
                                     .getTestQ(settings.categoryDic().value_or(StringDictionary()),
                                               settings.typeSetDic().value_or(StringDictionary())));
    };
    return step;
}

QWidget* prepButton(WindowWalk& walk, QPushButton* (PrepPage::*button)() const)
{
    // The member pointer picks which button of the preparation page is returned, so one helper
    // serves three steps.
    return homeControl(walk, 2, [&]() -> QWidget* { return (walk.home()->prepPage()->*button)(); });
}

bool paperDrawn(MockExamStartViewController* start)
{
    // A paper that is not empty means the start screen has drawn it.
    return !start->paper().isEmpty();
}

WindowStep examStartStep()
{
    WindowStep step(QStringLiteral("全真模考 start"));
    step.prepare = [](WindowWalk& walk, int) {
        return prepButton(walk, &PrepPage::mockExamButton);
    };
    step.shown = [](WindowWalk& walk) {
        return isShown<MockExamStartViewController>(walk, paperDrawn);
    };
    step.baseline = [](WindowWalk& walk, int) {
        DAO dao(walk.session().databaseManager());
        const MockPaper::Settings settings =
            MockPaper::settingsFor(MockPaper::savedSettings(walk.session().dbModel()), dao);
        benchmark::DoNotOptimize(MockPaper::draw(dao, settings));
    };
    return step;
}

// A paper started and handed in at once: the press on the alert's 交卷 until the report.
WindowStep handInStep()
{
    // The paper seen on the start screen is kept so that the baseline marks the same questions.
    auto paper = std::make_shared<QList<QuestionPtr>>();
    WindowStep step(QStringLiteral("hand-in → report"));
    step.prepare = [paper](WindowWalk& walk, int) -> QWidget* {
        auto* start = open<MockExamStartViewController>(
            walk, prepButton(walk, &PrepPage::mockExamButton), paperDrawn);
        if (!start)
            return nullptr;
        *paper = start->paper();
        auto* exam = open<TimedExamViewController>(walk, start->startButton());
        // Starting and pressing hand-in are untimed; the wait ends once an alert is visible.
        if (!exam || !walk.tap(exam->handInButton()) ||
            !walk.waitUntil([&] { return !AlertView::visibleAlerts(walk.window()).isEmpty(); }))
            return nullptr;
        // The timed press is button 1 of the most recent visible alert.
        return AlertView::visibleAlerts(walk.window()).last()->button(1);
    };
    // The report counts as shown as soon as it is on top and settled, with no readiness check.
    step.shown = [](WindowWalk& walk) { return isShown<PaperReportViewController>(walk); };
    step.baseline = [paper](WindowWalk& walk, int) {
        DAO dao(walk.session().databaseManager());
        PaperMarking::Sitting sitting;
        sitting.subject = walk.session().subject();
        benchmark::DoNotOptimize(
            PaperMarking::mark(*paper, PaperMarking::chaptersOfGroups(dao, *paper), sitting));
    };
    return step;
}

WindowStep studyReportStep()
{
    WindowStep step(QStringLiteral("学习报告"));
    step.prepare = [](WindowWalk& walk, int) { return prepButton(walk, &PrepPage::reportButton); };
    step.shown = [](WindowWalk& walk) {
        return isShown<StudyReportViewController>(
            walk, [](StudyReportViewController* report) { return report->loaded(); });
    };
    step.baseline = [](WindowWalk& walk, int) {
        Session& session = walk.session();
        DAO dao(session.databaseManager());
        benchmark::DoNotOptimize(
            StudyReportModel::load(*session.store(), dao, session.subject(), PrepClock::today()));
    };
    return step;
}

WindowStep reviewStep()
{
    WindowStep step(QStringLiteral("今日待复习"));
    step.prepare = [](WindowWalk& walk, int) { return prepButton(walk, &PrepPage::reviewButton); };
    step.shown = [](WindowWalk& walk) {
        return isShown<QuestionViewController>(walk, practiceShown);
    };
    step.baseline = [](WindowWalk& walk, int) {
        Session& session = walk.session();
        const QStringList due =
            ReviewSchedule::dueNow(*session.store(), session.subject(), PrepClock::now())
                .mid(0, session.dbModel().reviewLimit());
        QList<QuestionPtr> questions =
            DAO(session.databaseManager()).getQuestionBySearchResult(due);
        numberDisplayGroups(questions);
        benchmark::DoNotOptimize(questions);
    };
    return step;
}

} // namespace

QList<WindowStep> windowSteps(const QString& searchWord, int searchMatches)
{
    // Three list steps per chapter mode come first, then the practice, search, settings, mock exam
    // and report steps; the benchmark registers them in this order.
    QList<WindowStep> steps;
    steps += chapterListSteps(QStringLiteral("习题集"), HomeFunction::ChapterPractice);
    steps += chapterListSteps(QStringLiteral("统计分析"), HomeFunction::Statistics);
    steps += chapterListSteps(QStringLiteral("错题"), HomeFunction::WrongQuestions);
    steps += chapterStep();
    steps += pageTurnStep();
    // This keyword is expected to match nothing, so the step waits for the no-result label.
    steps += searchStep(QStringLiteral("search, no match"), QStringLiteral("肝胆湿热"), 0);
    steps += searchStep(QStringLiteral("search ") + searchWord, searchWord, searchMatches);
    steps += chapterSettingsStep();
    steps += mockDrawStep();
    steps += examStartStep();
    steps += handInStep();
    steps += studyReportStep();
    steps += reviewStep();
    return steps;
}
