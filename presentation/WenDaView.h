#pragma once

#include "presentation/QuestionBaseView.h"

#include <QPlainTextEdit>
#include <QPointer>

// Written-answer questions: a text area kept from question to question.
class WenDaView : public QuestionBaseView {
    Q_OBJECT

public:
    explicit WenDaView(QWidget* parent);

    void resetUIFrame(const QuestionPtr& question) override;
    QPlainTextEdit* answerView();

private:
    QPointer<QPlainTextEdit> m_answerView;
};
