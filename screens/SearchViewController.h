#pragma once

#include "platform/TableView.h"
#include "records/CategoryDTO.h"
#include "records/Question.h"
#include "session/Session.h"
#include "shell/BaseViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

// What a search looks through.
enum class SearchScope { Questions, Chapters };

// Searches the current bank's questions or chapters by a keyword and opens a
// result.
class SearchViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    SearchViewController(std::shared_ptr<Session> session, SearchScope scope,
                         QObject* parent = nullptr);

    QLineEdit* searchTextFld() const { return m_searchTextFld; }
    QPushButton* searchBtn() const { return m_searchBtn; }
    QLabel* noBankLabel() const { return m_noBank; }
    // Says that the last search found nothing; hidden otherwise.
    QLabel* noResultLabel() const { return m_noResult; }
    // A question search is still running on a worker.
    bool searching() const { return m_searching; }
    int resultCount() const;
    const QList<QuestionPtr>& questionResults() const { return m_questions; }
    const QList<CategoryDTOPtr>& chapterResults() const { return m_chapters; }

    void searchAction();
    void viewWillAppear() override;

protected:
    void viewDidLoad() override;
    void themeChanged() override;

private:
    void paintSearchBar();
    void searchQuestion(const QString& keyword);
    void searchCategory(const QString& keyword);
    void showResults();
    void prepareIndex();
    int numberOfRows(TableView*, int) override { return resultCount(); }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int) override { return 50; }
    void didSelectRow(TableView* table, int section, int row) override;

    std::shared_ptr<Session> m_session;
    SearchScope m_scope;
    QPointer<QWidget> m_searchView;
    QPointer<QLineEdit> m_searchTextFld;
    QPointer<QPushButton> m_searchBtn;
    QPointer<QAction> m_clearAction;
    QPointer<QLabel> m_noBank;
    QPointer<QLabel> m_noResult;
    bool m_searching = false;
    quint64 m_search = 0; // the latest question search; older ones are dropped
    QList<QuestionPtr> m_questions;
    QList<CategoryDTOPtr> m_chapters;
};
