#pragma once

#include "platform/TableView.h"
#include "records/Question.h"
#include "session/Session.h"
#include "shell/BaseViewController.h"

#include <QPointer>

class ImageButton;
class NavigationController;
class SegmentBar;

// The answer card's three lists, in the order of its filter bar. Each value
// is its filter button's tag.
enum class CardFilter { All = 101, Wrong, NotDone };

// The answer card "题卡": every question of a chapter by state, filtered to
// all, wrong or unanswered ones; a tap practises the filtered list from there.
class QuestionCardViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    explicit QuestionCardViewController(std::shared_ptr<Session> session,
                                        QObject* parent = nullptr);

    // Pushes the card "题卡" of a chapter, its questions as the bank holds them now.
    static QuestionCardViewController* openChapter(NavigationController* navigation,
                                                   const std::shared_ptr<Session>& session,
                                                   const QString& chapterId);

    void setQuestionList(const QList<QuestionPtr>& questions) { m_questionList = questions; }
    const QList<QuestionPtr>& sourceList() const { return m_sourceList; }
    const QList<QuestionPtr>& cdList() const { return m_cdList; }
    const QList<QuestionPtr>& wdList() const { return m_wdList; }
    ImageButton* filterButton(CardFilter filter) const;
    QWidget* btnClickedImg() const;

    void btnChangeTabAction(CardFilter filter);
    void viewWillAppear() override;

protected:
    void viewDidLoad() override;
    void themeChanged() override;

private:
    int numberOfRows(TableView*, int) override { return int(m_sourceList.size()); }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int) override { return 60; }
    void didSelectRow(TableView* table, int section, int row) override;
    void makeFilterBar();

    QList<QuestionPtr> m_questionList;
    QList<QuestionPtr> m_cdList;
    QList<QuestionPtr> m_wdList;
    std::shared_ptr<Session> m_session;
    QList<QuestionPtr> m_sourceList;
    QPointer<QWidget> m_btnView;
    QPointer<SegmentBar> m_filters;
};
