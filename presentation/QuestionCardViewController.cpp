/*
 * Builds the answer card: a table of a chapter's questions under a three-tab filter bar.
 * viewDidLoad splits the list given to setQuestionList once into the wrong and unanswered lists,
 * so that list has to be set before the view loads. A pressed tab, an arrow key or a direct call
 * to btnChangeTabAction copies one of the three lists into m_sourceList. The row count, the cells
 * and the taps all read m_sourceList, and a tapped row hands it and its index to PracticeLauncher.
 */
#include "presentation/QuestionCardViewController.h"

#include "bank/DAO.h"
#include "platform/Background.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/SegmentBar.h"
#include "presentation/DSURLView.h"
#include "presentation/PracticeLauncher.h"
#include "presentation/QuestionCardCell.h"
#include "shell/Theme.h"

namespace {

constexpr int kBarHeight = 36;
// The indicator starts 2 points above the 36-point bar's bottom edge.
constexpr int kIndicatorTop = 34;
constexpr qreal kFilterPitch = 107;

// The filter's place on the bar, from 0.
int filterIndex(CardFilter filter)
{
    // The CardFilter values run from 101 to 103, so this gives 0 to 2; for example, Wrong is 102 -
    // 101 = 1.
    return int(filter) - int(CardFilter::All);
}

} // namespace

QuestionCardViewController::QuestionCardViewController(std::shared_ptr<Session> session,
                                                       QObject* parent)
    : BaseViewController(parent), m_session(std::move(session))
{
    setUserTable(true);
    setAutomaticallyAdjustsScrollViewInsets(false);
}

QuestionCardViewController*
QuestionCardViewController::openChapter(NavigationController* navigation,
                                        const std::shared_ptr<Session>& session,
                                        const QString& chapterId)
{
    auto* card = new QuestionCardViewController(session);
    card->setTitle(QStringLiteral("题卡"));
    card->setQuestionList(DAO(session->databaseManager()).getCategoryTip(chapterId));
    navigation->pushViewController(card, true);
    return card;
}

ImageButton* QuestionCardViewController::filterButton(CardFilter filter) const
{
    // Null until makeFilterBar has run from viewDidLoad, and again once the bar is gone.
    return m_filters ? m_filters->segment(filterIndex(filter)) : nullptr;
}

QWidget* QuestionCardViewController::btnClickedImg() const
{
    return m_filters ? m_filters->indicator() : nullptr;
}

void QuestionCardViewController::viewDidLoad()
{
    view()->setProperty(DSURLView::kImagesFolderProperty, m_session->imgPath());
    // The lists keep the states of the moment the card opened.
    m_sourceList = m_questionList;
    // Questions in any other state appear only under All, and both lists keep the order of the
    // full list.
    for (const QuestionPtr& question : std::as_const(m_questionList)) {
        if (question->iStatus == AnswerCardState::Wrong)
            m_cdList.append(question);
        else if (question->iStatus == AnswerCardState::NotDone)
            m_wdList.append(question);
    }
    TableView* table = tableView();
    table->setDataSource(this);
    makeFilterBar();
}

void QuestionCardViewController::makeFilterBar()
{
    m_btnView = new QWidget(view());
    m_btnView->setObjectName(QStringLiteral("btnView"));
    // The bar sits just below the 64 points of the top bars, at a fixed width of 320.
    m_btnView->setGeometry(0, 64, 320, kBarHeight);
    Background::fill(m_btnView, Theme::current().background);
    const QStringList titles{QStringLiteral("所有题目"), QStringLiteral("答错题目"),
                             QStringLiteral("未答题目")};
    // 107-point tabs: the last runs a point past the screen's edge.
    m_filters = new SegmentBar(titles, kFilterPitch, kBarHeight, kIndicatorTop, Theme::tabBarLook(),
                               m_btnView);
    // Turns the tab index back into a filter; for example, index 2 gives 101 + 2 = 103, NotDone.
    connect(m_filters, &SegmentBar::pressed, this,
            [this](int index) { btnChangeTabAction(CardFilter(int(CardFilter::All) + index)); });
    m_filters->takeArrowKeys(view()); // ← and → switch the three lists
}

// The rows take the new colours as the list reloads; the filter bar here.
void QuestionCardViewController::themeChanged()
{
    BaseViewController::themeChanged();
    // The theme can change before viewDidLoad has built the bar.
    if (!m_btnView)
        return;
    Background::fill(m_btnView, Theme::current().background);
    m_filters->setLook(Theme::tabBarLook());
}

void QuestionCardViewController::btnChangeTabAction(CardFilter filter)
{
    switch (filter) {
    case CardFilter::All: m_sourceList = m_questionList; break;
    case CardFilter::Wrong: m_sourceList = m_cdList; break;
    case CardFilter::NotDone: m_sourceList = m_wdList; break;
    }
    // Moves the indicator even when the switch did not come from a press on the bar.
    m_filters->select(filterIndex(filter));
    tableView()->reloadData();
}

void QuestionCardViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    tableView()->setGeometry(tableView()->geometry().translated(0, 1));
    // The rows start below the bars and the filter bar, not under them.
    tableView()->setContentInset(QMargins(0, 64 + kBarHeight - 1, 0, 0));
    // Keeps the filter bar above the table, which otherwise covers it.
    if (m_btnView)
        m_btnView->raise();
}

TableViewCell* QuestionCardViewController::cellForRow(TableView* table, int, int row)
{
    // The cast holds only while every cell queued under this identifier is a QuestionCardCell.
    auto* cell = static_cast<QuestionCardCell*>(
        table->dequeueReusableCell(QStringLiteral("cellIdentifier")));
    if (!cell)
        cell = new QuestionCardCell(table);
    // numberOfRows reports the size of m_sourceList, so row is always in range.
    cell->setQuestionDto(m_sourceList.at(row));
    return cell;
}

void QuestionCardViewController::didSelectRow(TableView* table, int section, int row)
{
    table->deselectRow(section, row, true);
    // The practice walks the filtered list and starts at the tapped row.
    PracticeLauncher::openList(navigationController(), m_session, m_sourceList, row,
                               QStringLiteral("题卡"));
}
