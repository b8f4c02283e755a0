#pragma once

#include "platform/TextMeasure.h"
#include "presentation/DSURLView.h"
#include "records/Question.h"

#include "engine/ExamModel.h"

#include <QFont>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

// The frame every question view shares: the stem, the sub-question line,
// the answering area of the kind, "确    认", and once confirmed the verdict
// and the explanation. Its height follows the question; W is its width.
class QuestionBaseView : public QWidget {
    Q_OBJECT

public:
    explicit QuestionBaseView(QWidget* parent);

    // Lays the whole view out for the question; nothing for no question.
    virtual void resetUIFrame(const QuestionPtr& question);
    QuestionPtr myQuestion() const { return m_question; }

    DSURLView* questionLab() const { return m_questionLab; }
    DSURLView* promptLab() const { return m_promptLab; }
    QPushButton* okBtn();
    TextLabel* answerLab();
    TextLabel* noticeLab();
    // "考点：A、B" under the explanation; shown only for a question with tags.
    TextLabel* pointsLab();
    // The view's height as laid out, in fractional points.
    qreal viewHeight() const { return m_height; }
    // In a mock paper a confirmed answer is final: its choices stay as they were.
    void setLocksConfirmedAnswers(bool locks) { m_locksConfirmed = locks; }
    bool locksConfirmedAnswers() const { return m_locksConfirmed; }
    // The run whose questions the view shows: confirmed answers are marked in it.
    void setRun(ExamModel* run) { m_run = run; }

    void okBtnAction();

signals:
    // An answer was confirmed; height is that of the verdict, explanation and tags + 10.
    void sureAnswer(const QuestionPtr& question, qreal height);

protected:
    // Stem and sub-question line; the bottom of the sub-question line.
    qreal resetQuestionFrame(const QuestionPtr& question);
    // Places the confirm button under the answering area (whose bottom is
    // given) and shows or hides the answer.
    void setContentView(QWidget* area, qreal areaBottom);
    // Shows the verdict, whatever the kind puts under it, and the explanation.
    virtual void showAnswer(const QuestionPtr& question);
    // The height sureAnswer reports: verdict, explanation and tags as shown, + 10.
    qreal shownAnswerHeight() const;
    // The verdict line of a confirmed answer.
    virtual QString verdictText(const Question& question) const;
    // Lays out what the kind shows between verdict and explanation, from top;
    // the bottom of it.
    virtual qreal layOutUnderVerdict(const QuestionPtr& question, qreal top);
    QFont questionFont() const;
    QColor textColour() const;
    void setViewHeight(qreal height);
    ExamModel* run() const { return m_run; }

private:
    qreal layOutPoints(const Question& question, qreal top);

    QPointer<ExamModel> m_run;
    QuestionPtr m_question;
    QPointer<DSURLView> m_questionLab;
    QPointer<DSURLView> m_promptLab;
    QPointer<QWidget> m_contentView;
    QPointer<QPushButton> m_okBtn;
    QPointer<TextLabel> m_answerLab;
    QPointer<TextLabel> m_noticeLab;
    QPointer<TextLabel> m_pointsLab;
    qreal m_okBottom = 0;
    qreal m_height = 0;
    bool m_locksConfirmed = false;
};
