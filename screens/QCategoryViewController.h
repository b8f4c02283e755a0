#pragma once

#include "platform/TableView.h"
#include "prep/ErrorBookFilter.h"
#include "records/CategoryDTO.h"
#include "records/PracticeMode.h"
#include "session/Session.h"
#include "shell/BaseViewController.h"

class ErrorBookBar;
class NavigationController;

// The chapters of the current bank, one level of the tree at a time, with
// counts by practice mode (exercise sets, favourites, wrong questions, notes,
// learning record, statistics); a chapter starts its practice, a run of its
// own on the list's session. The list keeps the mode it was opened for. A
// level of wrong questions with counts has the error book's filter above it.
class QCategoryViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    QCategoryViewController(std::shared_ptr<Session> session, PracticeMode mode,
                            QObject* parent = nullptr);
    PracticeMode mode() const { return m_mode; }

    void setDataSource(const QList<CategoryDTOPtr>& chapters) { m_dataSource = chapters; }
    const QList<CategoryDTOPtr>& dataSource() const { return m_dataSource; }
    bool hasChild() const { return m_hasChild; }

    void gotoTip(const QString& chapterId);

    // The error book's filter this level starts with (a sub-level takes its opener's).
    void setErrorBookFilter(const ErrorBookFilter& filter) { m_errorBookFilter = filter; }
    const ErrorBookFilter& errorBookFilter() const { return m_errorBookFilter; }
    // The filter above a level of wrong questions with counts; none elsewhere.
    ErrorBookBar* errorBookBar() const { return m_errorBookBar; }

    // Set while the counts of this appearance are read; the rows show them once read.
    bool countsLoading() const { return m_countsLoading; }

    // Pushes the chapter's sub-chapters as a new level in mode; false for a
    // chapter without any.
    static bool pushChildren(NavigationController* navigation,
                             const std::shared_ptr<Session>& session, const CategoryDTO& chapter,
                             PracticeMode mode, const ErrorBookFilter& filter = {});

protected:
    void viewDidLoad() override;
    // Counts go stale while the list is covered (practice changes them): they
    // are read again each time it comes into view.
    void viewWillAppear() override;
    void themeChanged() override;

private:
    bool statisticsRows() const;
    int numberOfSections(TableView*) override;
    int numberOfRows(TableView*, int section) override;
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int) override { return statisticsRows() ? 106 : 44; }
    qreal heightForHeader(TableView*, int) override { return 10; }
    qreal heightForFooter(TableView*, int) override { return 5; }
    void didSelectRow(TableView* table, int section, int row) override;
    struct Counts {
        QList<CategoryDTOPtr> chapters;
        ErrorBookSelection errorBook;
    };
    void makeErrorBookBar();
    void filterErrorBook(const ErrorBookFilter& filter);
    void reloadCounts();
    void showCounts(quint64 reading, const Counts& counts);

    std::shared_ptr<Session> m_session;
    const PracticeMode m_mode;
    QList<CategoryDTOPtr> m_dataSource;
    bool m_hasChild = false;
    bool m_unreadable = false;  // the bank could not be read: names only
    bool m_countsShown = false; // until the first counts arrive the rows show names only
    bool m_countsLoading = false;
    quint64 m_reading = 0; // the latest reading of the counts; older ones are dropped
    ErrorBookFilter m_errorBookFilter;
    ErrorBookSelection m_errorBook; // read with the counts shown
    ErrorBookBar* m_errorBookBar = nullptr;
};
