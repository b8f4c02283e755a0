#pragma once

#include "platform/TableView.h"
#include "prep/SyncRecords.h"
#include "shell/BaseViewController.h"

#include <functional>

// 笔记历史: the texts of one question's note that sync set aside, the latest
// first, each with when it was written and when it was set aside. Choosing
// one offers to put it back into the note editor; nothing is saved until the
// editor's 提交.
class NoteHistoryViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    using Restore = std::function<void(const QString& text)>;
    NoteHistoryViewController(QList<NoteVersion> history, Restore restore,
                              QObject* parent = nullptr);

    // The caption above a text: when it was written, if known, and set aside.
    static QString caption(const NoteVersion& version, const QDateTime& now);

protected:
    void viewDidLoad() override;

private:
    int numberOfRows(TableView*, int) override { return int(m_history.size()); }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int row) override;
    qreal heightForHeader(TableView*, int) override { return 10; }
    qreal heightForFooter(TableView*, int) override { return 40; }
    QWidget* viewForFooter(TableView* table, int) override;
    void didSelectRow(TableView* table, int section, int row) override;
    int textHeight(const QString& text) const;

    QList<NoteVersion> m_history;
    Restore m_restore;
};
