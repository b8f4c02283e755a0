#include "presentation/NormalSelectView.h"

#include "platform/Geometry.h"
#include "platform/GestureRecognizer.h"
#include "presentation/DSURLView.h"
#include "records/AnswerFormat.h"

ChoiceView::ChoiceView(QWidget* parent) : QWidget(parent), m_selectCtrl(new SelectCtrl(this)) {}

qreal ChoiceView::initQuestion(const QuestionPtr& question)
{
    m_question = question;
    // Old rows go on the next turn: the press that led here may be on one of them.
    for (const QPointer<SelectView>& row : std::as_const(m_selectCtrl->selectArray)) {
        if (row) {
            row->hide();
            row->deleteLater();
        }
    }
    m_selectCtrl->selectArray.clear();
    const qreal rowWidth = width() - 30;
    qreal y = 0;
    const QString answer = question->currentAnswer.value_or(QString());
    for (qsizetype i = 0; i < question->answerArray.size(); ++i) {
        auto* row = new SelectView(this);
        row->resize(int(rowWidth), 0);
        row->selectType = m_selectCtrl->selectType;
        row->valueStr = i < kMaxOptionLetters ? optionLetter(int(i)) : QString::number(i);
        row->initContentText(question->answerArray.at(i));
        Geometry::place(row, QRectF(15, y, rowWidth, row->rowHeight()));
        row->setIsSelect(question->currentAnswer && answer.contains(row->valueStr));
        auto* tap = new TapGestureRecognizer(row);
        connect(tap, &GestureRecognizer::recognized, this, &ChoiceView::touchSelect);
        row->show();
        m_selectCtrl->selectArray.append(row);
        y += row->rowHeight();
    }
    return y;
}

void ChoiceView::touchSelect(GestureRecognizer* recognizer)
{
    if (recognizer->state() != GestureRecognizer::State::Ended || !m_question)
        return;
    if (m_locksConfirmed && m_question->isShowAnswer)
        return;
    auto* row = qobject_cast<SelectView*>(recognizer->root());
    if (row)
        m_question->currentAnswer = m_selectCtrl->touchView(row);
}

ChoiceView* NormalSelectView::choiceView()
{
    if (!m_choiceView)
        m_choiceView = new ChoiceView(this);
    return m_choiceView;
}

void NormalSelectView::resetUIFrame(const QuestionPtr& question)
{
    if (!question)
        return;
    QuestionBaseView::resetUIFrame(question);
    resetChoiceFrame(question, promptLab()->bottom());
}

void NormalSelectView::resetChoiceFrame(const QuestionPtr& question, qreal promptBottom)
{
    ChoiceView* choices = choiceView();
    choices->setLocksConfirmedAnswers(locksConfirmedAnswers());
    choices->resize(width(), choices->height());
    const qreal height = choices->initQuestion(question);
    Geometry::place(choices, QRectF(0, promptBottom + 10, width(), height));
    choices->show();
    setContentView(choices, promptBottom + 10 + height);
}
