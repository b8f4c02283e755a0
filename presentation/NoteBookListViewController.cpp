/*
 * Shows the notes of a chapter once the owned notes run has them. The run's over signal, or a run
 * already finished at construction, leads to refreshView, which copies the run's list, reloads the
 * table and hides the progress that appears with the screen. Rows are LearningRecordListCell,
 * sized by its static height, and a tapped row opens the practice screen on the whole list at that
 * row.
 */
#include "presentation/NoteBookListViewController.h"

#include "engine/ExamModel.h"
#include "presentation/LearningRecordListCell.h"
#include "presentation/PracticeLauncher.h"

NoteBookListViewController::NoteBookListViewController(std::shared_ptr<Session> session,
                                                       std::unique_ptr<ExamModel> run,
                                                       QObject* parent)
    : BaseViewController(parent), m_session(std::move(session)), m_run(std::move(run)),
      m_getOver(!m_run->isLoading())
{
    setUserTable(true);
    connect(m_run.get(), &ExamModel::over, this, &NoteBookListViewController::refreshView);
}

NoteBookListViewController::~NoteBookListViewController() = default;

void NoteBookListViewController::viewDidLoad()
{
    tableView()->setDataSource(this);
}

void NoteBookListViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    // The progress shows on every appearance and stays until refreshView hides it.
    showProgress();
}

void NoteBookListViewController::viewDidAppear()
{
    BaseViewController::viewDidAppear();
    // A list that arrived before the screen appeared is shown now.
    if (m_getOver)
        refreshView();
}

void NoteBookListViewController::refreshView()
{
    m_getOver = true;
    m_noteBookList = m_run->questionArray();
    tableView()->reloadData();
    hideProgress();
}

TableViewCell* NoteBookListViewController::cellForRow(TableView* table, int, int row)
{
    // The identifier is the one LearningRecordListCell gives itself, so a reused cell from it is
    // taken to be that class.
    auto* cell = static_cast<LearningRecordListCell*>(
        table->dequeueReusableCell(QStringLiteral("LearningRecordListCellIdentifier")));
    if (!cell)
        cell = new LearningRecordListCell(table);
    cell->setItem(m_noteBookList.at(row));
    return cell;
}

int NoteBookListViewController::heightForRow(TableView*, int, int row)
{
    return LearningRecordListCell::height(m_noteBookList.at(row));
}

void NoteBookListViewController::didSelectRow(TableView* table, int section, int row)
{
    // The row is deselected before the range check, so even an out-of-range tap clears its
    // highlight.
    table->deselectRow(section, row, true);
    if (row < 0 || row >= m_noteBookList.size())
        return;
    // As the answer card does: the practice screen on a ready-made list.
    PracticeLauncher::openList(navigationController(), m_session, m_noteBookList, row, title());
}
