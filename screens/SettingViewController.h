#pragma once

#include "platform/TableView.h"
#include "session/Session.h"
#include "shell/BaseViewController.h"

// The exam settings menu: question counts by type, or the chapters drawn from.
class SettingViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    explicit SettingViewController(std::shared_ptr<Session> session, QObject* parent = nullptr);

protected:
    void viewDidLoad() override;

private:
    int numberOfRows(TableView*, int) override { return 2; }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    void didSelectRow(TableView* table, int section, int row) override;
    std::shared_ptr<Session> m_session;
};
