/*
 * Presents single and multiple choice questions as a prompt with the choice rows under it.
 */
#pragma once

#include "presentation/ChoiceView.h"
#include "presentation/QuestionBaseView.h"

#include <QPointer>

// Single and multiple choice questions.
class NormalSelectView : public QuestionBaseView {
    Q_OBJECT

public:
    explicit NormalSelectView(QWidget* parent) : QuestionBaseView(parent) {}

    void resetUIFrame(const QuestionPtr& question) override;
    ChoiceView* choiceView();

protected:
    void showAnswer(const QuestionPtr& question) override;

private:
    void resetChoiceFrame(const QuestionPtr& question, qreal promptBottom);

    // Guarded, so choiceView() builds a new ChoiceView if the old one was destroyed.
    QPointer<ChoiceView> m_choiceView;
};
