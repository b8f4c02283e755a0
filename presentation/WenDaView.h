#pragma once

#include "presentation/QuestionBaseView.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

// Written-answer questions. Confirming shows the reference answer and asks
// the candidate to judge their own answer; that verdict marks the question.
class WenDaView : public QuestionBaseView {
    Q_OBJECT

public:
    explicit WenDaView(QWidget* parent);

    void resetUIFrame(const QuestionPtr& question) override;
    QPlainTextEdit* answerView();
    QPushButton* rightBtn();
    QPushButton* wrongBtn();

protected:
    QString verdictText(const Question& question) const override;
    qreal layOutUnderVerdict(const QuestionPtr& question, qreal top) override;

private:
    QPushButton* verdictButton(QPointer<QPushButton>& slot, const QString& title, bool right);
    void judge(bool right);

    QPointer<QPlainTextEdit> m_answerView;
    QPointer<QPushButton> m_rightBtn;
    QPointer<QPushButton> m_wrongBtn;
    bool m_showing = false; // the area is being filled, not typed into
};
