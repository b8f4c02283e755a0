#pragma once

#include "platform/TableView.h"

#include <QStringList>
#include <QWidget>

// The home screen's second page: nine menu rows; a tap reports the row.
class SettingView : public QWidget, private TableViewDataSource {
    Q_OBJECT

public:
    explicit SettingView(QWidget* parent);

    static const QStringList& titles();
    TableView* settingTableView() const { return m_table; }

signals:
    void actionForKey(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int numberOfRows(TableView*, int) override { return int(titles().size()); }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int) override { return 49; }
    void didSelectRow(TableView*, int, int row) override { emit actionForKey(row); }

    TableView* m_table;
};
