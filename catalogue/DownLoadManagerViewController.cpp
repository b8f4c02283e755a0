#include "catalogue/DownLoadManagerViewController.h"

#include "catalogue/DownLoadManagerCell.h"
#include "platform/NotificationCenter.h"

DownLoadManagerViewController::DownLoadManagerViewController(DownLoadModel& downloads,
                                                             QObject* parent)
    : BaseViewController(parent), m_downloads(downloads)
{
    setUserTable(true);
}

void DownLoadManagerViewController::viewDidLoad()
{
    NotificationCenter::defaultCenter().addObserver(
        this, QString::fromLatin1(DownLoadModel::kDownLoadComplete),
        [this](const Notification&) { tableView()->reloadData(); });
    tableView()->setDataSource(this);
}

TableViewCell* DownLoadManagerViewController::cellForRow(TableView* table, int, int row)
{
    auto* cell = static_cast<DownLoadManagerCell*>(
        table->dequeueReusableCell(QStringLiteral("evalutionListIdentifier")));
    if (!cell)
        cell = new DownLoadManagerCell(table);
    cell->showEntry(downLoadArr().at(row));
    return cell;
}

void DownLoadManagerViewController::viewWillDisappear()
{
    stopListening();
}

void DownLoadManagerViewController::stopListening()
{
    if (!isViewLoaded())
        return;
    for (int row = 0; TableViewCell* cell = tableView()->cellAt(0, row); ++row)
        static_cast<DownLoadManagerCell*>(cell)->stopFollowing();
    NotificationCenter::defaultCenter().removeObserver(this);
}
