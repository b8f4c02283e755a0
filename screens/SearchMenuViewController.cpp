#include "screens/SearchMenuViewController.h"

#include "platform/NavigationController.h"
#include "screens/PlainRows.h"
#include "screens/SearchViewController.h"

SearchMenuViewController::SearchMenuViewController(std::shared_ptr<Session> session,
                                                   QObject* parent)
    : BaseViewController(parent), m_session(std::move(session))
{
    setUserTable(true);
}

void SearchMenuViewController::viewDidLoad()
{
    tableView()->setDataSource(this);
}

TableViewCell* SearchMenuViewController::cellForRow(TableView* table, int, int row)
{
    return PlainRows::titleRow(table, QStringLiteral("LearningRecordIdentifier"),
                               row == 0 ? QStringLiteral("搜索题目") : QStringLiteral("搜索章节"),
                               60);
}

void SearchMenuViewController::didSelectRow(TableView* table, int section, int row)
{
    table->deselectRow(section, row, true);
    auto* search = new SearchViewController(m_session, row == 0 ? SearchScope::Questions
                                                                : SearchScope::Chapters);
    search->setTitle(row == 0 ? QStringLiteral("搜索题目") : QStringLiteral("搜索章节"));
    navigationController()->pushViewController(search, true);
}
