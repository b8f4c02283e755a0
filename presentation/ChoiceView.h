#pragma once

#include "presentation/SelectCtrl.h"
#include "records/Question.h"

#include <QWidget>

// The option rows of a choice question, one under another.
class ChoiceView : public QWidget {
    Q_OBJECT

public:
    explicit ChoiceView(QWidget* parent);

    SelectCtrl* selectCtrl() { return m_selectCtrl; }
    // Makes one row per option, ticking those in the question's answer; the rows' total height.
    qreal initQuestion(const QuestionPtr& question);
    void touchSelect(SelectView* row);
    // Marks the right options and the wrong picks of a confirmed answer.
    void showMarks(const Question& question);
    // Taps leave a confirmed answer as it is.
    void setLocksConfirmedAnswers(bool locks) { m_locksConfirmed = locks; }

signals:
    // A tap or a key changed the question's answer.
    void answerChanged(const QuestionPtr& question);

private:
    bool isLocked() const;

    SelectCtrl* m_selectCtrl;
    QuestionPtr m_question;
    bool m_locksConfirmed = false;
};
