#pragma once

#include "platform/TableView.h"
#include "records/Question.h"
#include "session/Session.h"
#include "shell/BaseViewController.h"

// The notes of one chapter (practice mode 8), loaded by the practice model.
class NoteBookListViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    // run is the notes run of the chapter, started; the list shows once it is loaded.
    NoteBookListViewController(std::shared_ptr<Session> session, std::unique_ptr<ExamModel> run,
                               QObject* parent = nullptr);
    ~NoteBookListViewController() override;

    const QList<QuestionPtr>& noteBookList() const { return m_noteBookList; }
    // The notes run has handed over its list.
    bool hasList() const { return m_getOver; }
    void refreshView();
    void viewWillAppear() override;
    void viewDidAppear() override;

protected:
    void viewDidLoad() override;

private:
    int numberOfRows(TableView*, int) override { return int(m_noteBookList.size()); }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int row) override;
    qreal heightForHeader(TableView*, int) override { return 20; }
    // A row opens its question, whose note the practice screen marks and opens.
    void didSelectRow(TableView* table, int section, int row) override;

    std::shared_ptr<Session> m_session;
    std::unique_ptr<ExamModel> m_run;
    QList<QuestionPtr> m_noteBookList;
    bool m_getOver = false;
};
