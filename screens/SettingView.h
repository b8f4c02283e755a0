#pragma once

#include "platform/TableView.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

// The home screen's second page: a menu of titled rows; a tap runs the row's action.
class SettingView : public QWidget, private TableViewDataSource {
    Q_OBJECT

public:
    struct Entry {
        QString title;
        std::function<void()> action;
        // A short state shown at the row's end (the 同步 row's last sync, say).
        std::function<QString()> detail = {};
    };

    SettingView(QList<Entry> entries, QWidget* parent);

    const QList<Entry>& entries() const { return m_entries; }
    // Asks the rows for their details again; the rows, and the keys on them, stay.
    void refreshDetails();
    TableView* settingTableView() const { return m_table; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int numberOfRows(TableView*, int) override { return int(m_entries.size()); }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int) override { return 49; }
    void didSelectRow(TableView*, int, int row) override;

    QList<Entry> m_entries;
    TableView* m_table;
};
