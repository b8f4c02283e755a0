#pragma once

#include "platform/TableView.h"
#include "shell/BaseViewController.h"

// The exam settings menu: question counts by type, or the chapters drawn from.
class SettingViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    explicit SettingViewController(QObject* parent = nullptr);

protected:
    void viewDidLoad() override;

private:
    int numberOfRows(TableView*, int) override { return 2; }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    void didSelectRow(TableView* table, int section, int row) override;
};
