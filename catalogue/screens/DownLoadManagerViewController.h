#pragma once

#include "catalogue/DownLoadModel.h"
#include "platform/TableView.h"
#include "shell/BaseViewController.h"

// The downloads screen: the shared download list, one row per entry, with
// live progress; finished downloads disappear from it.
class DownLoadManagerViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    explicit DownLoadManagerViewController(DownLoadModel& downloads, QObject* parent = nullptr);

    const QList<HttpManage*>& downLoadArr() const { return m_downloads.downLoadList(); }

    void viewWillDisappear() override;

protected:
    void viewDidLoad() override;

private:
    int numberOfRows(TableView*, int) override { return int(downLoadArr().size()); }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int) override { return 60; }
    qreal heightForHeader(TableView*, int) override { return 0.1; }
    // A failed download offers to start again; other rows do nothing.
    void didSelectRow(TableView* table, int section, int row) override;
    void stopListening();

    DownLoadModel& m_downloads;
};
