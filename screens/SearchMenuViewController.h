#pragma once

#include "platform/TableView.h"
#include "session/Session.h"
#include "shell/BaseViewController.h"

// The search chooser: questions or chapters.
class SearchMenuViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    explicit SearchMenuViewController(std::shared_ptr<Session> session, QObject* parent = nullptr);

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<Session> m_session;
    int numberOfRows(TableView*, int) override { return 2; }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int) override { return 60; }
    qreal heightForHeader(TableView*, int) override { return 20; }
    void didSelectRow(TableView* table, int section, int row) override;
};
