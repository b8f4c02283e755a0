/*
 * Shows the model's download list followed by titles installed a moment ago, and passes a row's
 * retry on to the model. The row count is the entries plus the installed titles, and cellForRow
 * picks showEntry or showInstalled by index. viewDidLoad starts a reload on the model's
 * download-complete notification and on each installed signal. viewWillDisappear undoes both and
 * stops each prepared cell from following its entry.
 */
#include "catalogue/screens/DownLoadManagerViewController.h"

#include "catalogue/screens/DownLoadManagerCell.h"
#include "platform/AlertView.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>
#include <QTimer>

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
    connect(&m_downloads, &DownLoadModel::installed, this,
            &DownLoadManagerViewController::showInstalled);
    tableView()->setDataSource(this);
}

void DownLoadManagerViewController::showInstalled(const QString& title)
{
    m_installed.append(title);
    tableView()->reloadData();
    // Each title leaves after kInstalledShownMs; removeOne drops one copy, so a title installed
    // twice stays until its second timer. Tying the timer to this cancels it if the screen is
    // destroyed first.
    QTimer::singleShot(kInstalledShownMs, this, [this, title] {
        m_installed.removeOne(title);
        tableView()->reloadData();
    });
}

TableViewCell* DownLoadManagerViewController::cellForRow(TableView* table, int, int row)
{
    auto* cell = static_cast<DownLoadManagerCell*>(
        table->dequeueReusableCell(QStringLiteral("evalutionListIdentifier")));
    // The retry connection is made once, when the cell is created; a reused cell keeps it.
    if (!cell) {
        cell = new DownLoadManagerCell(table);
        connect(cell, &DownLoadManagerCell::retryPressed, this,
                &DownLoadManagerViewController::retry);
    }
    // Rows below the entry count are downloads and the rest index m_installed; with 3 entries, row
    // 4 is m_installed.at(1).
    if (row < downLoadArr().size())
        cell->showEntry(downLoadArr().at(row));
    else
        cell->showInstalled(m_installed.at(row - downLoadArr().size()));
    return cell;
}

void DownLoadManagerViewController::retry(HttpManage* failed)
{
    m_downloads.retry(failed);
    tableView()->reloadData();
}

void DownLoadManagerViewController::didSelectRow(TableView*, int, int row)
{
    // value gives null past the end of the list, so a tap on an installed-title row does nothing.
    HttpManage* entry = downLoadArr().value(row);
    if (!entry || !entry->failed)
        return;
    auto* alert = new AlertView(QStringLiteral("提示"),
                                QStringLiteral("%1下载失败，是否重新下载？").arg(entry->titleStr),
                                {QStringLiteral("取消"), QStringLiteral("重新下载")});
    // Both captures are QPointers, so the choice is dropped if the screen or the entry is gone
    // when a button is pressed; index 1 is "重新下载".
    alert->onClicked([screen = QPointer<DownLoadManagerViewController>(this),
                      failed = QPointer<HttpManage>(entry)](int index) {
        if (index == 1 && screen && failed)
            screen->retry(failed);
    });
    alert->show(view()->window());
}

void DownLoadManagerViewController::viewWillDisappear()
{
    stopListening();
}

void DownLoadManagerViewController::stopListening()
{
    // Before the view loads, no observer or connection has been made and there is no table to
    // walk.
    if (!isViewLoaded())
        return;
    // Rows laid aside stopped following when the table took their cells back.
    for (TableViewCell* cell : tableView()->preparedCells())
        static_cast<DownLoadManagerCell*>(cell)->stopFollowing();
    NotificationCenter::defaultCenter().removeObserver(this);
    disconnect(&m_downloads, &DownLoadModel::installed, this, nullptr);
}
