#include "screens/CategorySetViewController.h"

#include "bank/DAO.h"
#include "platform/core/MainThread.h"
#include "screens/CategorySetCell.h"
#include "workspace/DBPathModel.h"
#include "workspace/PaperSettings.h"

CategorySetViewController::CategorySetViewController(std::shared_ptr<Session> session,
                                                     QObject* parent)
    : ExamSettingsListController(std::move(session), parent)
{
    setTitle(QStringLiteral("章节设置"));
}

// Counting the questions of every chapter reads the whole bank: on a worker,
// under the busy overlay. Until the list is in there is nothing to save.
void CategorySetViewController::viewDidLoad()
{
    ExamSettingsListController::viewDidLoad();
    tableView()->setDataSource(this);
    showProgress();
    // A bank is opened on the manager's own thread; the worker's reading waits for it.
    if (!bank().isDatabaseOpened())
        bank().openDataBase();
    runThenOnMainThread(
        this, [manager = &bank()] { return DAO(*manager).getAllCategory(); },
        // The session goes back to the main thread with the chapters.
        [this, session = sessionPointer()](const QList<CategoryDTOPtr>& chapters) {
            showChapters(chapters);
        });
}

void CategorySetViewController::showChapters(const QList<CategoryDTOPtr>& chapters)
{
    m_dataSource = chapters;
    // Ticked as the paper draw reads the selection: once any was saved, a
    // chapter it does not name (new to the bank) is ticked and drawn.
    const std::optional<StringDictionary> stored = settings().categoryDic();
    for (const CategoryDTOPtr& chapter : std::as_const(m_dataSource))
        chapter->bSelect = PaperSettings::chapterChosen(stored, chapter->categoryId);
    m_loading = false;
    tableView()->reloadData();
    hideProgress();
}

TableViewCell* CategorySetViewController::cellForRow(TableView* table, int, int row)
{
    auto* cell =
        static_cast<CategorySetCell*>(table->dequeueReusableCell(QStringLiteral("cellID")));
    if (!cell)
        cell = new CategorySetCell(table);
    cell->setCellItem(m_dataSource.at(row));
    return cell;
}

void CategorySetViewController::didSelectRow(TableView* table, int section, int row)
{
    if (auto* cell = static_cast<CategorySetCell*>(table->cellAt(section, row)))
        cell->toggle();
    table->deselectRow(section, row, true);
}

void CategorySetViewController::save()
{
    StringDictionary used;
    for (const CategoryDTOPtr& chapter : std::as_const(m_dataSource))
        used.insert(chapter->categoryId,
                    chapter->bSelect ? QStringLiteral("1") : QStringLiteral("0"));
    settings().saveCategorySet(used);
}
