#include "screens/ExamGuideViewController.h"

#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "screens/ExamGuideContentViewController.h"
#include "screens/PlainRows.h"

ExamGuideViewController::ExamGuideViewController(QObject* parent) : BaseViewController(parent)
{
    setUserTable(true);
}

void ExamGuideViewController::viewDidLoad()
{
    tableView()->setDataSource(this);
}

// The notice is for a bank without guide entries only: shown on every
// appearance, it would leave the guide unreachable.
void ExamGuideViewController::viewDidAppear()
{
    BaseViewController::viewDidAppear();
    if (!m_guide.isEmpty() || m_noticeShown)
        return;
    m_noticeShown = true;
    AlertView* notice =
        AlertView::showNotice(QStringLiteral("暂时没有考试指南信息！"), view()->window());
    notice->onDismissed([screen = QPointer<ExamGuideViewController>(this)](int) {
        if (screen && screen->navigationController())
            screen->navigationController()->popViewController(true);
    });
}

TableViewCell* ExamGuideViewController::cellForRow(TableView* table, int, int row)
{
    return PlainRows::titleRow(table, QStringLiteral("ExamGuideIdentifier"), m_guide.at(row).title,
                               40, TextStyle::Row);
}

void ExamGuideViewController::didSelectRow(TableView* table, int section, int row)
{
    table->deselectRow(section, row, true);
    auto* page = new ExamGuideContentViewController(m_guide.at(row).content);
    page->setTitle(m_guide.at(row).title);
    navigationController()->pushViewController(page, true);
}
