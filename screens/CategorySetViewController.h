#pragma once

#include "records/CategoryDTO.h"
#include "screens/ExamSettingsListController.h"

#include <QList>

// The chapters a mock paper draws from, each ticked or not.
class CategorySetViewController : public ExamSettingsListController {
    Q_OBJECT

public:
    explicit CategorySetViewController(std::shared_ptr<Session> session, QObject* parent = nullptr);
    const QList<CategoryDTOPtr>& dataSource() const { return m_dataSource; }
    // The chapters and their counts are not read yet: they are read on a
    // worker once the view loads.
    bool loading() const { return m_loading; }

protected:
    void viewDidLoad() override;
    void save() override;
    bool readyToSave() const override { return !m_loading; }

private:
    int numberOfRows(TableView*, int) override { return int(m_dataSource.size()); }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    void didSelectRow(TableView* table, int section, int row) override;

    void showChapters(const QList<CategoryDTOPtr>& chapters);

    QList<CategoryDTOPtr> m_dataSource;
    bool m_loading = true;
};
