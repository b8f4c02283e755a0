/*
 * Lays out a written-answer question: a text area under the prompt that holds the question's
 * answer, and two self-verdict buttons. Typing goes into the question's currentAnswer except while
 * resetUIFrame fills the area. Once the answer is shown and no verdict has been given,
 * layOutUnderVerdict places the buttons. A press on either button goes to judge, which stores the
 * verdict through run(), lays the answer out again and emits sureAnswer with the new height. The
 * area and both buttons are made on first use and held in QPointers.
 */
#include "presentation/WenDaView.h"

#include "platform/AlertView.h"
#include "platform/Geometry.h"
#include "presentation/DSURLView.h"
#include "shell/Theme.h"

WenDaView::WenDaView(QWidget* parent) : QuestionBaseView(parent)
{
    // Confirming also takes the keyboard away.
    connect(okBtn(), &QPushButton::clicked, this, [this] { answerView()->clearFocus(); });
}

QPlainTextEdit* WenDaView::answerView()
{
    if (!m_answerView) {
        m_answerView = new QPlainTextEdit(this);
        m_answerView->setObjectName(QStringLiteral("answerView"));
        m_answerView->setAccessibleName(QStringLiteral("作答"));
        // The style is applied now for the current theme, and the same function is handed to
        // Theme::follow.
        const auto paint = [this] {
            const Palette& colours = Theme::current();
            m_answerView->setStyleSheet(
                QStringLiteral(
                    "QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; }")
                    .arg(Theme::css(colours.answerArea), Theme::css(colours.fieldText),
                         Theme::css(colours.answerAreaEdge)));
        };
        paint();
        Theme::follow(m_answerView, paint);
        // What is typed is the question's answer, kept with the question.
        connect(m_answerView, &QPlainTextEdit::textChanged, this, [this] {
            const QuestionPtr question = myQuestion();
            // Without the m_showing check, filling the area from the question would write it
            // straight back, and a question with no answer would get an empty one.
            if (!m_showing && question && !question->isShowAnswer)
                question->currentAnswer = m_answerView->toPlainText();
        });
    }
    return m_answerView;
}

QPushButton* WenDaView::verdictButton(QPointer<QPushButton>& slot, const QString& title, bool right)
{
    if (!slot) {
        slot = new QPushButton(title, this);
        slot->setObjectName(right ? QStringLiteral("rightBtn") : QStringLiteral("wrongBtn"));
        slot->setFocusPolicy(Qt::TabFocus);
        // Each button captures its own value, so the right-answer button always judges true.
        connect(slot, &QPushButton::clicked, this, [this, right] { judge(right); });
    }
    // The font and style are set again on every access, so each call picks up the current theme
    // and question font.
    const Palette& colours = Theme::current();
    slot->setFont(questionFont());
    slot->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid "
                                       "%1; border-radius: 4px; }")
                            .arg(Theme::css(colours.questionText),
                                 Theme::css(right ? colours.rightChoice : colours.wrongChoice)));
    return slot;
}

QPushButton* WenDaView::rightBtn()
{
    return verdictButton(m_rightBtn, QStringLiteral("我答对了"), true);
}

QPushButton* WenDaView::wrongBtn()
{
    return verdictButton(m_wrongBtn, QStringLiteral("我答错了"), false);
}

void WenDaView::resetUIFrame(const QuestionPtr& question)
{
    if (!question)
        return;
    QuestionBaseView::resetUIFrame(question);
    const qreal top = promptLab()->bottom() + 10;
    QPlainTextEdit* area = answerView();
    area->setFont(questionFont());
    m_showing = true;
    // setPlainText emits textChanged, which the guard set just before turns into a no-op.
    area->setPlainText(question->currentAnswer.value_or(QString()));
    m_showing = false;
    area->setReadOnly(question->isShowAnswer);
    // The area has a fixed size of 300 by 200 at x 10, and the content ends 200 below its top.
    Geometry::place(area, QRectF(10, top, 300, 200));
    area->show();
    // Each new question starts with both buttons hidden; layOutUnderVerdict shows them.
    rightBtn()->hide();
    wrongBtn()->hide();
    setContentView(area, top + 200);
}

// Until the candidate's verdict the reference answer is shown on its own.
QString WenDaView::verdictText(const Question& question) const
{
    if (!question.ownVerdict)
        return QStringLiteral("参考答案：%1").arg(question.answer);
    return (*question.ownVerdict ? QStringLiteral("参考答案：%1 答题正确")
                                 : QStringLiteral("参考答案：%1 答题错误，继续努力！"))
        .arg(question.answer);
}

qreal WenDaView::layOutUnderVerdict(const QuestionPtr& question, qreal top)
{
    answerView()->setReadOnly(true);
    // The buttons are asked for only while the question has no verdict of its own.
    const bool asking = !question->ownVerdict;
    QPushButton* right = rightBtn();
    QPushButton* wrong = wrongBtn();
    right->setVisible(asking);
    wrong->setVisible(asking);
    // Once there is a verdict, no room is taken under the verdict text.
    if (!asking)
        return top;
    Geometry::place(right, QRectF(20, top + 10, 130, 35));
    Geometry::place(wrong, QRectF(170, top + 10, 130, 35));
    // With a top of 300, the buttons sit at 310, are 35 high, and the next content starts at 355.
    return top + 55;
}

void WenDaView::judge(bool right)
{
    const QuestionPtr question = myQuestion();
    // A press counts only after the answer is shown and before any verdict, so a second press is
    // ignored.
    if (!question || !question->isShowAnswer || question->ownVerdict)
        return;
    // With no run, a default Result stands in for the stored outcome.
    const Result<> stored = run() ? run()->judgeQuestion(question, right) : Result<>();
    // The answer is laid out again so the verdict text and buttons follow the question as it now
    // stands, and the new height goes out with sureAnswer.
    showAnswer(question);
    emit sureAnswer(question, shownAnswerHeight());
    // The notice comes after the new layout has been shown.
    if (!stored)
        AlertView::showNotice(stored.message(), window());
}
