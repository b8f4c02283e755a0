/*
 * Draws a question's options as SelectView rows kept by a SelectCtrl. initQuestion rebuilds the
 * rows and returns their total height. touchSelect writes the controller's choice back into the
 * question and emits answerChanged. showMarks marks each row right or wrong against the question's
 * answer.
 */
#include "presentation/ChoiceView.h"

#include "platform/Geometry.h"
#include "records/AnswerFormat.h"

#include <QPointer>

ChoiceView::ChoiceView(QWidget* parent) : QWidget(parent), m_selectCtrl(new SelectCtrl(this))
{
    connect(m_selectCtrl, &SelectCtrl::rowTapped, this, &ChoiceView::touchSelect);
}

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
    const qreal rowWidth = width() - 30;
    qreal y = 0;
    const QString answer = question->currentAnswer.value_or(QString());
    QList<SelectView*> rows;
    for (qsizetype i = 0; i < question->answerArray.size(); ++i) {
        auto* row = new SelectView(this);
        row->resize(int(rowWidth), 0);
        row->selectType = m_selectCtrl->selectType;
        // Options past kMaxOptionLetters are named by number instead of letter.
        row->valueStr = i < kMaxOptionLetters ? optionLetter(int(i)) : QString::number(i);
        row->initContentText(question->answerArray.at(i));
        Geometry::place(row, QRectF(15, y, rowWidth, row->rowHeight()));
        // Preselection checks whether the row's letter appears in the current answer; for example,
        // "A,C" selects rows A and C.
        row->setIsSelect(question->currentAnswer && answer.contains(row->valueStr));
        // Each row asks about the lock when it is tapped, so a change of lock takes effect without
        // rebuilding the rows.
        row->setLocked([this] { return isLocked(); });
        row->show();
        rows.append(row);
        y += row->rowHeight();
    }
    m_selectCtrl->setRows(rows);
    return y;
}

bool ChoiceView::isLocked() const
{
    // Rows lock only when confirmed answers are set to lock and the question's answer is showing.
    return m_locksConfirmed && m_question && m_question->isShowAnswer;
}

void ChoiceView::touchSelect(SelectView* row)
{
    if (!m_question || isLocked())
        return;
    m_question->currentAnswer = m_selectCtrl->touchView(row);
    if (m_question->isShowAnswer)
        showMarks(*m_question); // a pick changed after the verdict is marked too
    emit answerChanged(m_question);
}

void ChoiceView::showMarks(const Question& question)
{
    // For example, a correct answer of "A,C" marks A and C right, a chosen B wrong and every other
    // row plain.
    const QStringList right = normalisedCorrectAnswer(deCode(question.answer)).split(u',');
    for (const QPointer<SelectView>& row : std::as_const(m_selectCtrl->selectArray)) {
        if (!row)
            continue;
        if (right.contains(row->valueStr))
            row->setMark(SelectView::Mark::Right);
        else if (row->isSelect())
            row->setMark(SelectView::Mark::Wrong);
        else
            row->setMark(SelectView::Mark::None);
    }
}
