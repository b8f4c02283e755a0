#include "screens/TypeSettingViewController.h"

#include "bank/DAO.h"
#include "screens/TypeSetCell.h"
#include "shell/KeyboardFollower.h"
#include "workspace/DBPathModel.h"
#include "workspace/PaperSettings.h"

TypeSettingViewController::TypeSettingViewController(std::shared_ptr<Session> session,
                                                     QObject* parent)
    : ExamSettingsListController(std::move(session), parent)
{
    setTitle(QStringLiteral("题型设置"));
}

void TypeSettingViewController::viewDidLoad()
{
    ExamSettingsListController::viewDidLoad();
    m_dataSource = DAO(bank()).categoryType();
    const StringDictionary stored = settings().typeSetDic().value_or(StringDictionary());
    // A stored count that is no count (the file edited by hand) shows as the 0 it draws.
    for (const CategoryTypePtr& type : std::as_const(m_dataSource)) {
        const QString count = stored.value(type->typeId);
        if (!count.isEmpty())
            type->number = QString::number(PaperSettings::typeCount(count));
    }
    tableView()->setDataSource(this);
    tableView()->setFocusPolicy(Qt::NoFocus); // rows of number fields: Tab goes to each
    KeyboardFollower::setup(tableView());
}

TableViewCell* TypeSettingViewController::cellForRow(TableView* table, int, int row)
{
    auto* cell = static_cast<TypeSetCell*>(table->dequeueReusableCell(QStringLiteral("cellID")));
    if (!cell)
        cell = new TypeSetCell(table);
    cell->setCellItem(m_dataSource.at(row));
    return cell;
}

void TypeSettingViewController::save()
{
    StringDictionary counts;
    for (const CategoryTypePtr& type : std::as_const(m_dataSource))
        counts.insert(type->typeId, type->number);
    settings().saveTypeSet(counts);
}
