#pragma once

#include "records/CategoryType.h"
#include "screens/ExamSettingsListController.h"

#include <QList>

// The counts of each question type a mock paper draws.
class TypeSettingViewController : public ExamSettingsListController {
    Q_OBJECT

public:
    explicit TypeSettingViewController(std::shared_ptr<Session> session, QObject* parent = nullptr);
    const QList<CategoryTypePtr>& dataSource() const { return m_dataSource; }

protected:
    void viewDidLoad() override;
    void save() override;

private:
    int numberOfRows(TableView*, int) override { return int(m_dataSource.size()); }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;

    QList<CategoryTypePtr> m_dataSource;
};
