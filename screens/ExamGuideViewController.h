#pragma once

#include "bank/DAO.h"
#include "platform/TableView.h"
#include "shell/BaseViewController.h"

// The titles of the current bank's exam guide; a title opens its text.
class ExamGuideViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    explicit ExamGuideViewController(QObject* parent = nullptr);

    void setGuide(const QList<GuideSection>& guide) { m_guide = guide; }
    void viewDidAppear() override;

protected:
    void viewDidLoad() override;

private:
    int numberOfRows(TableView*, int) override { return int(m_guide.size()); }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int) override { return 40; }
    qreal heightForHeader(TableView*, int) override { return 20; }
    void didSelectRow(TableView* table, int section, int row) override;

    QList<GuideSection> m_guide;
    bool m_noticeShown = false;
};
