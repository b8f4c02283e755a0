#include "presentation/QuestionCardViewController.h"

#include "platform/Animations.h"
#include "platform/Background.h"
#include "platform/Geometry.h"
#include "platform/ImageButton.h"
#include "platform/ImageCache.h"
#include "platform/NavigationController.h"
#include "presentation/DSURLView.h"
#include "presentation/PracticeLauncher.h"

namespace {

constexpr int kBarHeight = 36;
constexpr int kMarkerMs = 400;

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
    QColor text;
    QColor bar;
    switch (question->iStatus) {
    case AnswerCardState::Wrong:
        text = Qt::red;
        bar = QColor(0x9D, 0xCA, 0x39);
        break;
    case AnswerCardState::Right:
        text = Qt::gray;
        bar = QColor(0x23, 0x9F, 0xE8);
        break;
    case AnswerCardState::NotDone: text = Qt::black; bar = QColor(0xEA, 0x70, 0x02);
    }
    m_questionNameLbl->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(text.name()));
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

ImageButton* QuestionCardViewController::filterButton(int tag) const
{
    const int index = tag - 101;
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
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
    table->setBackgroundColour(QColor(0xF2, 0xF2, 0xF2));
    makeFilterBar();
}

void QuestionCardViewController::makeFilterBar()
{
    m_btnView = new QWidget(view());
    m_btnView->setObjectName(QStringLiteral("btnView"));
    m_btnView->setGeometry(0, 64, 320, kBarHeight);
    Background::fill(m_btnView, Qt::white);
    const QStringList titles{QStringLiteral("所有题目"), QStringLiteral("答错题目"),
                             QStringLiteral("未答题目")};
    const qreal xs[] = {0, 107.5, 214.5};
    for (int i = 0; i < 3; ++i) {
        auto* button = new ImageButton(m_btnView);
        button->setText(titles.at(i));
        button->setTitleFontSize(15);
        button->setBackgroundImage(ImageCache::named(QStringLiteral("button_02.png")));
        button->setTitleColour(QColor(0x70, 0x70, 0x70));
        button->setTitleColour(QColor(0x00, 0x5E, 0xBA), ImageButton::State::Selected);
        Geometry::place(button, QRectF(xs[i], 0, 106.5, kBarHeight));
        const int tag = 101 + i;
        connect(button, &ImageButton::clicked, this, [this, tag] { btnChangeTabAction(tag); });
        m_buttons.append(button);
    }
    m_buttons.first()->setSelected(true);
    for (const qreal x : {106.5, 213.5}) {
        auto* divider = new QWidget(m_btnView);
        Geometry::place(divider, QRectF(x, 8, 1, 20));
        Background::fill(divider, QColor(128, 128, 128, 128));
    }
    m_btnClickedImg = new QWidget(m_btnView);
    m_btnClickedImg->setObjectName(QStringLiteral("btnClickedImg"));
    m_btnClickedImg->setGeometry(0, 34, 107, 2);
    Background::fill(m_btnClickedImg, QColor(0x00, 0x7A, 0xFF));
}

void QuestionCardViewController::btnChangeTabAction(int tag)
{
    m_sourceList = tag == 101 ? m_questionList : tag == 102 ? m_cdList : m_wdList;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setSelected(101 + i == tag);
    const QRect marker = m_btnClickedImg->geometry();
    Animations::animateGeometry(
        m_btnClickedImg, QRect(107 * tag - 10807, marker.y(), marker.width(), marker.height()),
        kMarkerMs);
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
