#pragma once

#include "catalogue/DownLoadModel.h"
#include "platform/TableView.h"
#include "shell/BaseViewController.h"

#include <QStringList>

// The downloads screen: the shared download list, one row per entry, with
// live progress. A failed download shows "重新下载" on its row (a tap on the
// row offers the same); a download installed while the screen is open says
// so on a row of its own for a few seconds, then leaves the list.
class DownLoadManagerViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    explicit DownLoadManagerViewController(DownLoadModel& downloads, QObject* parent = nullptr);

    const QList<HttpManage*>& downLoadArr() const { return m_downloads.downLoadList(); }
    // The downloads installed a moment ago, shown after the list's entries.
    const QStringList& installedTitles() const { return m_installed; }

    // How long an installed download's row stays.
    static constexpr int kInstalledShownMs = 4000;

    void viewWillDisappear() override;

protected:
    void viewDidLoad() override;

private:
    int numberOfRows(TableView*, int) override
    {
        return int(downLoadArr().size() + m_installed.size());
    }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int) override { return 60; }
    qreal heightForHeader(TableView*, int) override { return 0.1; }
    // A failed download offers to start again; other rows do nothing.
    void didSelectRow(TableView* table, int section, int row) override;
    void retry(HttpManage* failed);
    void showInstalled(const QString& title);
    void stopListening();

    DownLoadModel& m_downloads;
    QStringList m_installed;
};
