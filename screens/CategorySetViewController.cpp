#include "screens/CategorySetViewController.h"

#include "bank/DAO.h"
#include "screens/CategorySetCell.h"
#include "workspace/DBPathModel.h"
#include "workspace/PaperSettings.h"

CategorySetViewController::CategorySetViewController(std::shared_ptr<Session> session,
                                                     QObject* parent)
    : ExamSettingsListController(std::move(session), parent)
{
    setTitle(QStringLiteral("章节设置"));
}

void CategorySetViewController::viewDidLoad()
{
    ExamSettingsListController::viewDidLoad();
    m_dataSource = DAO(bank()).getAllCategory();
    // Ticked as the paper draw reads the selection: once any was saved, a
    // chapter it does not name (new to the bank) is ticked and drawn.
    const std::optional<StringDictionary> stored = settings().categoryDic();
    for (const CategoryDTOPtr& chapter : std::as_const(m_dataSource))
        chapter->bSelect = PaperSettings::chapterChosen(stored, chapter->categoryId);
    tableView()->setDataSource(this);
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
