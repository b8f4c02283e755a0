/*
 * Shows one level of the chapter tree with counts beside each chapter. viewDidLoad opens the bank,
 * decides from the first chapter's children whether this is a level of parents, and adds the error
 * book's bar on a leaf level of wrong questions. viewWillAppear then rereads the counts on a
 * worker through reloadCounts. The result reaches showCounts tagged with a reading number, so only
 * the newest reading is shown. A selected row either pushes its children as a new level or starts
 * a practice run, and in notes mode that run opens in the notes list.
 */
#include "screens/QCategoryViewController.h"

#include "bank/CategoryModel.h"
#include "bank/DAO.h"
#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "platform/SegmentBar.h"
#include "platform/core/MainThread.h"
#include "presentation/NoteBookListViewController.h"
#include "presentation/PracticeLauncher.h"
#include "presentation/QuestionCardViewController.h"
#include "screens/CategoryTipCell.h"
#include "screens/ChapterCounts.h"
#include "screens/ErrorBookBar.h"
#include "screens/LearningRecordCell.h"

#include <future>

QCategoryViewController::QCategoryViewController(std::shared_ptr<Session> session,
                                                 PracticeMode mode, QObject* parent)
    : BaseViewController(parent), m_session(std::move(session)), m_mode(mode)
{
    setUserTable(true);
}

bool QCategoryViewController::statisticsRows() const
{
    // Statistics rows appear only on a leaf level; a level of parents in statistics mode lists
    // chapter names like any other mode.
    return !m_hasChild && m_mode == PracticeMode::Statistics;
}

void QCategoryViewController::viewDidLoad()
{
    tableView()->setDataSource(this);
    // An empty level has nothing to open or count: it gets no bank check and no bar, and the guard
    // in viewWillAppear skips counting too.
    if (m_dataSource.isEmpty())
        return;
    // A bank that cannot be read leaves the list usable, empty of counts, and says so.
    if (const Result<> opened = DAO(m_session->databaseManager()).openBank(); !opened) {
        m_unreadable = true;
        AlertView::showNotice(opened.message());
        return;
    }
    // The first chapter decides whether this is a level of parents.
    m_hasChild = !CategoryModel(m_session->databaseManager())
                      .getChild(m_dataSource.first()->categoryId)
                      .isEmpty();
    // An unreadable bank has already returned above, so only a readable leaf level of wrong
    // questions gets the bar.
    if (m_mode == PracticeMode::WrongQuestions && !m_hasChild)
        makeErrorBookBar();
}

void QCategoryViewController::makeErrorBookBar()
{
    // The bar starts with the filter this level was given (pushChildren sets it before the push),
    // at the same y of 64 that viewWillAppear adds to the bar's height for the rows' top inset.
    m_errorBookBar = new ErrorBookBar(m_errorBookFilter, view());
    m_errorBookBar->move(0, 64);
    // The rows start below the bars and the filter (set as the list appears).
    setAutomaticallyAdjustsScrollViewInsets(false);
    connect(m_errorBookBar, &ErrorBookBar::filterChanged, this,
            &QCategoryViewController::filterErrorBook);
    m_errorBookBar->sources()->takeArrowKeys(view()); // ← and → switch the sources
}

void QCategoryViewController::filterErrorBook(const ErrorBookFilter& filter)
{
    // Each change of filter starts a new reading, and any reading still under way for the old
    // filter is then dropped by showCounts as stale.
    m_errorBookFilter = filter;
    reloadCounts();
}

void QCategoryViewController::themeChanged()
{
    BaseViewController::themeChanged();
    if (m_errorBookBar)
        m_errorBookBar->applyLook();
}

void QCategoryViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    if (m_errorBookBar) {
        // raise puts the bar above its sibling widgets, so the table does not draw over it.
        tableView()->setContentInset(QMargins(0, 64 + ErrorBookBar::kHeight, 0, 0));
        m_errorBookBar->raise();
    }
    // Parents carry no counts and an unreadable bank has none to give, so only a readable leaf
    // level is counted.
    if (!m_dataSource.isEmpty() && !m_hasChild && !m_unreadable)
        reloadCounts();
}

// Counting a level of a large bank can take longer than a frame: it runs on a
// worker. A reading done within a frame is shown at once; a longer one shows
// the busy overlay (which also holds taps on rows whose counts are stale).
void QCategoryViewController::reloadCounts()
{
    constexpr auto kFrame = std::chrono::milliseconds(16);
    // Each call takes a new number; a reading that finishes after a later one has started no
    // longer matches m_reading and is dropped.
    const quint64 reading = ++m_reading;
    m_countsLoading = true;
    // The promise lets this thread wait up to one frame for the same result that
    // runThenOnMainThread also posts back. The result can therefore arrive twice, and showCounts
    // takes it only once because the first delivery clears m_countsLoading.
    auto finished = std::make_shared<std::promise<Counts>>();
    std::future<Counts> counts = finished->get_future();
    // The error book's filter reads the user's store on the worker too.
    UserStore* store = m_errorBookBar ? m_session->store().get() : nullptr;
    // The session (and with it the store) goes back to the main thread with the counts.
    runThenOnMainThread(
        this,
        [finished, chapters = m_dataSource, mode = m_mode, manager = &m_session->databaseManager(),
         store, subject = m_session->subject(), filter = m_errorBookFilter] {
            Counts read;
            // Without a store no mistake has a known source.
            read.errorBook = store ? ErrorBookSelection::read(*store, subject, filter)
                                   : ErrorBookSelection(filter);
            read.chapters = ChapterCounts::read(*manager, chapters, mode, &read.errorBook);
            finished->set_value(read);
            return read;
        },
        [this, reading, session = m_session](const Counts& read) { showCounts(reading, read); });
    // For example, a level counted in 5 ms is shown within this call, with no overlay. One taking
    // 200 ms puts up the overlay and is shown later by the posted callback, which also hides it.
    if (counts.wait_for(kFrame) == std::future_status::ready)
        showCounts(reading, counts.get());
    else
        showProgress();
}

void QCategoryViewController::showCounts(quint64 reading, const Counts& counts)
{
    if (reading != m_reading || !m_countsLoading)
        return;
    m_countsLoading = false;
    m_countsShown = true;
    m_errorBook = counts.errorBook;
    // apply writes the read counts onto the chapters the table shows; the reload then redraws
    // every row with them.
    ChapterCounts::apply(counts.chapters, m_dataSource);
    tableView()->reloadData();
    hideProgress();
}

int QCategoryViewController::numberOfSections(TableView*)
{
    // Statistics gives each chapter its own section with one 106-point row, so the header and
    // footer gaps separate the records; other modes put all chapters in one section.
    return statisticsRows() ? int(m_dataSource.size()) : 1;
}

int QCategoryViewController::numberOfRows(TableView*, int)
{
    return statisticsRows() ? 1 : int(m_dataSource.size());
}

TableViewCell* QCategoryViewController::cellForRow(TableView* table, int section, int row)
{
    if (statisticsRows()) {
        auto* cell = static_cast<LearningRecordCell*>(
            table->dequeueReusableCell(QStringLiteral("recordCell")));
        if (!cell)
            cell = new LearningRecordCell(table);
        cell->setItem(*m_dataSource.at(section));
        return cell;
    }
    auto* cell = static_cast<CategoryTipCell*>(
        table->dequeueReusableCell(QStringLiteral("CategoryTipCell")));
    if (!cell) {
        // The gotoTip signal is connected only when a cell is created, so a reused cell keeps its
        // one connection instead of gaining another each time.
        cell = new CategoryTipCell(table);
        connect(cell, &CategoryTipCell::gotoTip, this, &QCategoryViewController::gotoTip);
    }
    CategoryDTO& chapter = *m_dataSource.at(row);
    // Only a leaf level of exercise sets shows the tip button and the disclosure arrow, and the
    // title narrows from 300 to 230 to leave them room.
    const bool exerciseSets = !m_hasChild && m_mode == PracticeMode::ChapterPractice;
    cell->tipBtn()->setVisible(exerciseSets);
    cell->setAccessoryType(exerciseSets ? TableViewCell::Accessory::DisclosureIndicator
                                        : TableViewCell::Accessory::None);
    cell->titleLab()->setGeometry(10, 0, exerciseSets ? 230 : 300, 44);
    cell->categoryid = chapter.categoryId;
    if (m_hasChild || m_unreadable || !m_countsShown) {
        cell->titleLab()->setText(chapter.categoryName);
        return cell;
    }
    // For example, chapter A with 40 questions and a current position of 12 reads "A(12-40题)";
    // with no position it reads "A(40题)"; an unknown total counts as 0.
    const int total = chapter.qAmount.value_or(0);
    cell->titleLab()->setText(
        chapter.currentAmount ? QStringLiteral("%1(%2-%3题)")
                                    .arg(chapter.categoryName)
                                    .arg(*chapter.currentAmount)
                                    .arg(total)
                              : QStringLiteral("%1(%2题)").arg(chapter.categoryName).arg(total));
    return cell;
}

void QCategoryViewController::gotoTip(const QString& chapterId)
{
    QuestionCardViewController::openChapter(navigationController(), m_session, chapterId);
}

bool QCategoryViewController::pushChildren(NavigationController* navigation,
                                           const std::shared_ptr<Session>& session,
                                           const CategoryDTO& chapter, PracticeMode mode,
                                           const ErrorBookFilter& filter)
{
    const QList<CategoryDTOPtr> children =
        CategoryModel(session->databaseManager()).getChild(chapter.categoryId);
    // A leaf chapter returns false, so didSelectRow goes on to start practice instead.
    if (children.isEmpty())
        return false;
    // The new level keeps the same mode and the opener's filter; its own counts are read when it
    // appears.
    auto* level = new QCategoryViewController(session, mode);
    level->setTitle(chapter.categoryName);
    level->setDataSource(children);
    level->setErrorBookFilter(filter);
    navigation->pushViewController(level, true);
    return true;
}

void QCategoryViewController::didSelectRow(TableView* table, int section, int row)
{
    table->deselectRow(section, row, true);
    // In statistics each chapter is a section, otherwise a row; value gives a null pointer for an
    // index past the list, which ends the tap.
    const CategoryDTOPtr chapter = m_dataSource.value(statisticsRows() ? section : row);
    if (!chapter)
        return;
    NavigationController* navigation = navigationController();
    // Nothing opens when PracticeLauncher::canOpen is false; otherwise a chapter with children
    // goes one level down instead of starting practice.
    if (!PracticeLauncher::canOpen(navigation) ||
        pushChildren(navigation, m_session, *chapter, m_mode, m_errorBookFilter))
        return;
    // The learning record resumes at the stored position: "17" sets the current amount to 17, and
    // an empty record clears it.
    if (m_mode == PracticeMode::LearningRecord) {
        const QString position = m_session->dbModel().categoryRecordId(chapter->categoryId);
        chapter->currentAmount =
            position.isEmpty() ? std::nullopt : std::optional<int>(position.toInt());
    }
    // Statistics starts at the chapter's ydNumber; every other mode starts at the current amount,
    // or 0 when there is none.
    const int start =
        m_mode == PracticeMode::Statistics ? chapter->ydNumber : chapter->currentAmount.value_or(0);
    PracticeLauncher::Chapter run{chapter->categoryId, chapter->categoryName};
    // The run shows what the filtered counts counted, read on its loading thread.
    if (m_errorBookBar && !m_errorBook.isBankList())
        run.listSource = [errorBook = m_errorBook, id = chapter->categoryId](
                             DatabaseManager& bank) { return errorBook.load(bank, id); };
    // Every mode but notes opens its run directly. Notes builds the run first and shows it in the
    // notes list, and a run that fails to start pushes nothing.
    if (m_mode != PracticeMode::Notes) {
        PracticeLauncher::openRun(navigation, m_session, m_mode, chapter->categoryName, start, run);
        return;
    }
    std::unique_ptr<ExamModel> notesRun =
        PracticeLauncher::startRun(navigation, *m_session, m_mode, start, run);
    if (!notesRun)
        return;
    auto* notes = new NoteBookListViewController(m_session, std::move(notesRun));
    notes->setTitle(chapter->categoryName);
    navigation->pushViewController(notes, true);
}
