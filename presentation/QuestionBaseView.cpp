/*
 * The base question view lays out top to bottom. The stem and the sub-question line come first,
 * then the answering area a subclass supplies through setContentView, with the confirm button 15
 * below it. Once an answer is confirmed it adds the verdict, any extra content from the subclass
 * hook, the explanation and the tags. The buttons and labels are made lazily on first access and
 * held by QPointers. The height is kept fractional in m_height while the widget is resized to its
 * ceiling. okBtnAction checks the answer with the run, shows it, marks the question, announces the
 * verdict and reports the shown height through sureAnswer.
 */
#include "presentation/QuestionBaseView.h"

#include "platform/AlertView.h"
#include "platform/Announcer.h"
#include "platform/Geometry.h"
#include "platform/TextMeasure.h"
#include "platform/TextStyle.h"
#include "presentation/DSURLView.h"
#include "shell/Theme.h"

#include <cmath>

namespace {

// The width of the verdict, explanation and tag labels, all placed at x 10.
constexpr qreal kLabelWidth = 300;

// The frame fields must be set before setFrame and layout, which read them. The text is laid out
// from its split segments, and callers chain on the returned view's bottom.
DSURLView* layOutText(QWidget* parent, const QString& text, qreal x, qreal y, qreal width)
{
    auto* view = new DSURLView(parent);
    view->frameOriginX = x;
    view->frameOriginY = y;
    view->frameWidth = width;
    view->sourceText = text;
    view->setFrame(); // an empty text keeps this frame, 0 high
    view->layoutURLViewWithElements(DSURLView::splitStringByUrl(text));
    view->show();
    return view;
}

} // namespace

QuestionBaseView::QuestionBaseView(QWidget* parent) : QWidget(parent)
{
    // Needed so the Window colour resetUIFrame puts in the palette is actually painted.
    setAutoFillBackground(true);
}

QFont QuestionBaseView::questionFont() const
{
    return Theme::questionFont();
}

QColor QuestionBaseView::textColour() const
{
    return Theme::current().questionText;
}

QPushButton* QuestionBaseView::okBtn()
{
    // Made and connected once, so each click calls okBtnAction exactly once. The colours are read
    // from the theme when the button is first made.
    if (!m_okBtn) {
        m_okBtn = new QPushButton(QStringLiteral("确    认"), this);
        m_okBtn->setFocusPolicy(Qt::TabFocus);
        m_okBtn->setObjectName(QStringLiteral("okBtn"));
        m_okBtn->setFocusPolicy(Qt::TabFocus); // a tap leaves no focus for Space to confirm again
        TextStyles::apply(m_okBtn, TextStyle::Row);
        const Palette& colours = Theme::current();
        m_okBtn->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border-radius: 4px; }"
                           " QPushButton:pressed { background: %3; }")
                .arg(Theme::css(colours.buttonTitle), Theme::css(colours.confirm),
                     Theme::css(colours.confirmHeld)));
        connect(m_okBtn, &QPushButton::clicked, this, &QuestionBaseView::okBtnAction);
    }
    return m_okBtn;
}

TextLabel* QuestionBaseView::answerLab()
{
    if (!m_answerLab) {
        m_answerLab = new TextLabel(this);
        m_answerLab->setObjectName(QStringLiteral("answerLab"));
    }
    return m_answerLab;
}

TextLabel* QuestionBaseView::noticeLab()
{
    if (!m_noticeLab) {
        m_noticeLab = new TextLabel(this);
        m_noticeLab->setObjectName(QStringLiteral("noticeLab"));
    }
    return m_noticeLab;
}

TextLabel* QuestionBaseView::pointsLab()
{
    if (!m_pointsLab) {
        m_pointsLab = new TextLabel(this);
        m_pointsLab->setObjectName(QStringLiteral("pointsLab"));
    }
    return m_pointsLab;
}

qreal QuestionBaseView::shownAnswerHeight() const
{
    // Tags count only when not hidden. The verdict and explanation count whenever they exist, so
    // 20 + 40 + 10 = 70 with no tags.
    const qreal points = m_pointsLab && !m_pointsLab->isHidden() ? m_pointsLab->height() : 0;
    return (m_answerLab ? m_answerLab->height() : 0) + (m_noticeLab ? m_noticeLab->height() : 0) +
           points + 10;
}

void QuestionBaseView::setViewHeight(qreal height)
{
    m_height = height;
    // The fractional height is kept, while the widget gets the ceiling: 120.3 becomes 121.
    resize(width(), int(std::ceil(height)));
}

void QuestionBaseView::resetUIFrame(const QuestionPtr& question)
{
    // Stored before layout because setContentView reads its isShowAnswer flag.
    m_question = question;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::current().questionBackground);
    setPalette(palette);
    resetQuestionFrame(question);
}

qreal QuestionBaseView::resetQuestionFrame(const QuestionPtr& question)
{
    const qreal w = width();
    // Old pieces go on the next turn: the press that led here may be on one of them.
    const auto retire = [](QWidget* old) {
        if (old) {
            old->hide();
            old->deleteLater();
        }
    };
    retire(m_questionLab);
    QString stem = QStringLiteral(" ") + question->questionText;
    // The stem starts with a space and loses carriage returns, line feeds and backslashes before
    // layout.
    stem.remove(u'\r').remove(u'\n').remove(u'\\');
    m_questionLab = layOutText(this, stem, 10, 0, w - 20);

    retire(m_promptLab);
    // Empty when there is no sub-question text. The empty view is 0 high, so the returned bottom
    // is then the stem's.
    const QString line =
        question->subQuestionText.isEmpty()
            ? QString()
            : QStringLiteral("%1,%2").arg(question->smallIndex).arg(question->subQuestionText);
    m_promptLab = layOutText(this, line, 10, m_questionLab->bottom(), w - 20);
    return m_promptLab->bottom();
}

void QuestionBaseView::setContentView(QWidget* area, qreal areaBottom)
{
    m_contentView = area;
    QPushButton* ok = okBtn();
    // The button spans x 95 to 225 and sits 15 below the area, 35 high.
    Geometry::place(ok, QRectF(95, areaBottom + 15, 130, 35));
    ok->show();
    ok->raise();
    m_okBottom = areaBottom + 15 + 35;
    // A question already confirmed is laid out with its answer, and showAnswer sets the height.
    if (m_question && m_question->isShowAnswer) {
        showAnswer(m_question);
        return;
    }
    answerLab()->hide();
    noticeLab()->hide();
    pointsLab()->hide();
    // Ten below the button: an area ending at 200 puts the button at 215–250 and the height at
    // 260.
    setViewHeight(areaBottom + 60);
}

// Verdict and explanation are measured by the labels that draw them, with
// the line-breaking rules: "！" never starts a line of its own.
void QuestionBaseView::showAnswer(const QuestionPtr& question)
{
    const QFont font = questionFont();
    TextLabel* answer = answerLab();
    answer->setFont(font);
    answer->setTextColour(textColour());
    answer->setText(verdictText(*question));
    // Rounded up from the label's own fitting height at 300 wide.
    const qreal verdictHeight = std::ceil(answer->sizeThatFits(kLabelWidth).height());
    Geometry::place(answer, QRectF(10, m_okBottom + 5, kLabelWidth, verdictHeight));
    answer->show();
    // The hook returns where the explanation starts. With a button ending at 250 and a 21-high
    // verdict, the default hook gives 276.
    const qreal noticeTop = layOutUnderVerdict(question, m_okBottom + 5 + verdictHeight);

    TextLabel* notice = noticeLab();
    notice->setFont(font);
    notice->setTextColour(textColour());
    notice->setText(question->prompt);
    const qreal noticeHeight = std::ceil(notice->sizeThatFits(kLabelWidth).height());
    Geometry::place(notice, QRectF(10, noticeTop, kLabelWidth, noticeHeight));
    notice->show();
    // Ten below the last piece: an explanation 60 high from 276 with no tags gives 346.
    setViewHeight(layOutPoints(*question, noticeTop + noticeHeight) + 10);
}

// The tags one line under the explanation, wrapping when they are many; the
// bottom of what is shown.
qreal QuestionBaseView::layOutPoints(const Question& question, qreal top)
{
    TextLabel* points = pointsLab();
    // With no tags the label is hidden and the bottom is unchanged, so no gap is added.
    if (question.points.isEmpty()) {
        points->hide();
        return top;
    }
    points->setFont(questionFont());
    points->setTextColour(textColour());
    points->setText(QStringLiteral("考点：") + question.points.join(u'、'));
    const qreal height = std::ceil(points->sizeThatFits(kLabelWidth).height());
    Geometry::place(points, QRectF(10, top + 8, kLabelWidth, height));
    points->show();
    return top + 8 + height;
}

QString QuestionBaseView::verdictText(const Question& question) const
{
    // A paper handed in with the question blank holds the empty answer.
    if (question.currentAnswer && question.currentAnswer->isEmpty())
        return QStringLiteral("正确答案：%1 未作答").arg(question.answer);
    return (question.isAnswerRight ? QStringLiteral("正确答案：%1 答题正确")
                                   : QStringLiteral("正确答案：%1 答题错误，继续努力！"))
        .arg(question.answer);
}

qreal QuestionBaseView::layOutUnderVerdict(const QuestionPtr&, qreal top)
{
    // The base kind shows nothing between verdict and explanation.
    return top;
}

void QuestionBaseView::okBtnAction()
{
    // A second press on an answer already shown does nothing.
    if (!m_question || m_question->isShowAnswer)
        return;
    // Without a run no check is made.
    const Result<> stored = m_run ? m_run->checkQuestion(m_question) : Result<>();
    showAnswer(m_question);
    m_question->isShowAnswer = true;
    // The verdict text is spoken for screen-reader users.
    Announcer::announce(this, answerLab()->text());
    emit sureAnswer(m_question, shownAnswerHeight());
    // The verdict is shown either way; the candidate learns it was not kept.
    if (!stored)
        AlertView::showNotice(stored.message(), window());
}
