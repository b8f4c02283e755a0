#include "presentation/QuestionCardViewController.h"

#include "bank/DAO.h"
#include "platform/Background.h"
#include "platform/Geometry.h"
#include "platform/ImageButton.h"
#include "platform/ImageCache.h"
#include "platform/NavigationController.h"
#include "platform/SegmentBar.h"
#include "presentation/DSURLView.h"
#include "presentation/PracticeLauncher.h"
#include "shell/Theme.h"

namespace {

constexpr int kBarHeight = 36;
constexpr int kIndicatorTop = 34;
constexpr qreal kFilterPitch = 107;

// The filter's place on the bar, from 0.
int filterIndex(CardFilter filter)
{
    return int(filter) - int(CardFilter::All);
}

} // namespace

QuestionCardCell::QuestionCardCell(QWidget* parent)
    : TableViewCell(QStringLiteral("cellIdentifier"), parent),
      m_backImgView(new QWidget(contentView())), m_questionNameLbl(new QLabel(contentView())),
      m_rightImgView(new QLabel(contentView()))
{
    Geometry::place(m_backImgView, QRectF(0.5, 0, 6, 59));
    m_questionNameLbl->setGeometry(16, 20, 280, 20);
    QFont font = m_questionNameLbl->font();
    font.setPixelSize(16);
    m_questionNameLbl->setFont(font);
    m_rightImgView->setGeometry(300, 22, 6, 11);
    m_rightImgView->setScaledContents(true);
    m_rightImgView->setPixmap(ImageCache::named(QStringLiteral("arrow_right_gray.png")));
}

void QuestionCardCell::setQuestionDto(const QuestionPtr& question)
{
    // One line before the arrow: the words without their picture markers,
    // cut with "…" where they run out of room.
    QString name = QStringLiteral("%1,%2").arg(question->medicalId,
                                               DSURLView::plainText(question->subQuestionText));
    name.remove(u'\r').remove(u'\n');
    m_questionNameLbl->setText(m_questionNameLbl->fontMetrics().elidedText(
        name, Qt::ElideRight, m_questionNameLbl->width()));
    const Palette& colours = Theme::day();
    QColor text;
    QColor bar;
    QString state; // what the colours say, for a screen reader
    switch (question->iStatus) {
    case AnswerCardState::Wrong:
        text = colours.wrongAnswerText;
        bar = colours.wrongAnswer;
        state = QStringLiteral("答错");
        break;
    case AnswerCardState::Right:
        text = colours.rightAnswerText;
        bar = colours.rightAnswer;
        state = QStringLiteral("答对");
        break;
    case AnswerCardState::NotDone:
        text = colours.unansweredText;
        bar = colours.unanswered;
        state = QStringLiteral("未答");
        break;
    }
    setAccessibleName(name + u'，' + state);
    m_questionNameLbl->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(Theme::css(text)));
    Background::fill(m_backImgView, bar);
}

QColor QuestionCardCell::barColour() const
{
    return m_backImgView->palette().color(QPalette::Window);
}

QuestionCardViewController::QuestionCardViewController(QObject* parent) : BaseViewController(parent)
{
    setUserTable(true);
    setAutomaticallyAdjustsScrollViewInsets(false);
}

QuestionCardViewController*
QuestionCardViewController::openChapter(NavigationController* navigation, const QString& chapterId)
{
    auto* card = new QuestionCardViewController;
    card->setTitle(QStringLiteral("题卡"));
    card->setQuestionList(DAO().getCategoryTip(chapterId));
    navigation->pushViewController(card, true);
    return card;
}

ImageButton* QuestionCardViewController::filterButton(CardFilter filter) const
{
    return m_filters ? m_filters->segment(filterIndex(filter)) : nullptr;
}

QWidget* QuestionCardViewController::btnClickedImg() const
{
    return m_filters ? m_filters->indicator() : nullptr;
}

void QuestionCardViewController::viewDidLoad()
{
    // The lists keep the states of the moment the card opened.
    m_sourceList = m_questionList;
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
    m_btnView->setGeometry(0, 64, 320, kBarHeight);
    Background::fill(m_btnView, Theme::day().background);
    const QStringList titles{QStringLiteral("所有题目"), QStringLiteral("答错题目"),
                             QStringLiteral("未答题目")};
    // 107-point tabs: the last runs a point past the screen's edge.
    m_filters = new SegmentBar(titles, kFilterPitch, kBarHeight, kIndicatorTop, Theme::tabBarLook(),
                               m_btnView);
    connect(m_filters, &SegmentBar::pressed, this,
            [this](int index) { btnChangeTabAction(CardFilter(int(CardFilter::All) + index)); });
}

void QuestionCardViewController::btnChangeTabAction(CardFilter filter)
{
    switch (filter) {
    case CardFilter::All: m_sourceList = m_questionList; break;
    case CardFilter::Wrong: m_sourceList = m_cdList; break;
    case CardFilter::NotDone: m_sourceList = m_wdList; break;
    }
    m_filters->select(filterIndex(filter));
    tableView()->reloadData();
}

void QuestionCardViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    tableView()->setGeometry(tableView()->geometry().translated(0, 1));
    // The rows start below the bars and the filter bar, not under them.
    tableView()->setContentInset(QMargins(0, 64 + kBarHeight - 1, 0, 0));
    if (m_btnView)
        m_btnView->raise();
}

TableViewCell* QuestionCardViewController::cellForRow(TableView* table, int, int row)
{
    auto* cell = static_cast<QuestionCardCell*>(
        table->dequeueReusableCell(QStringLiteral("cellIdentifier")));
    if (!cell)
        cell = new QuestionCardCell(table);
    cell->setQuestionDto(m_sourceList.at(row));
    return cell;
}

void QuestionCardViewController::didSelectRow(TableView* table, int section, int row)
{
    table->deselectRow(section, row, true);
    PracticeLauncher::openList(navigationController(), m_sourceList, row, QStringLiteral("题卡"));
}
