/*
 * Builds the option rows of a choice question under the base view's prompt, and adds the option
 * marks when the base view shows the answer.
 */
#include "presentation/NormalSelectView.h"

#include "platform/Geometry.h"
#include "presentation/DSURLView.h"

ChoiceView* NormalSelectView::choiceView()
{
    if (!m_choiceView)
        m_choiceView = new ChoiceView(this);
    return m_choiceView;
}

void NormalSelectView::resetUIFrame(const QuestionPtr& question)
{
    // A null question leaves the view as it was, without calling the base layout.
    if (!question)
        return;
    QuestionBaseView::resetUIFrame(question);
    resetChoiceFrame(question, promptLab()->bottom());
}

void NormalSelectView::resetChoiceFrame(const QuestionPtr& question, qreal promptBottom)
{
    ChoiceView* choices = choiceView();
    // The lock setting and the width are given before initQuestion builds the rows; the rows'
    // returned height then sets the frame and the content bottom, 10 below the prompt.
    choices->setLocksConfirmedAnswers(locksConfirmedAnswers());
    choices->resize(width(), choices->height());
    const qreal height = choices->initQuestion(question);
    Geometry::place(choices, QRectF(0, promptBottom + 10, width(), height));
    choices->show();
    setContentView(choices, promptBottom + 10 + height);
}

void NormalSelectView::showAnswer(const QuestionPtr& question)
{
    QuestionBaseView::showAnswer(question);
    choiceView()->showMarks(*question);
}
