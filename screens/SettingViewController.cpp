#include "screens/SettingViewController.h"

#include "platform/NavigationController.h"
#include "screens/CategorySetViewController.h"
#include "screens/PlainRows.h"
#include "screens/TypeSettingViewController.h"

SettingViewController::SettingViewController(std::shared_ptr<Session> session, QObject* parent)
    : BaseViewController(parent), m_session(std::move(session))
{
    setUserTable(true);
    setTitle(QStringLiteral("考试设置"));
}

void SettingViewController::viewDidLoad()
{
    tableView()->setDataSource(this);
}

TableViewCell* SettingViewController::cellForRow(TableView* table, int, int row)
{
    return PlainRows::titleRow(
        table, QStringLiteral("cellID"),
        row == 0 ? QStringLiteral("考题数量设置") : QStringLiteral("考题章节设置"), 44);
}

void SettingViewController::didSelectRow(TableView* table, int section, int row)
{
    table->deselectRow(section, row, true);
    BaseViewController* next =
        row == 0 ? static_cast<BaseViewController*>(new TypeSettingViewController(m_session))
                 : static_cast<BaseViewController*>(new CategorySetViewController(m_session));
    navigationController()->pushViewController(next, true);
}
