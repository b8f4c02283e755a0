#pragma once

#include "records/Question.h"

#include <QLineEdit>
#include <QList>
#include <QWidget>

// One field per blank of a fill-in question. What is typed is the question's
// answer, the blanks joined by "‖"; once the answer is shown the fields are
// read-only and each is marked right or wrong. Return in a blank moves on to
// the next; from the last it goes on to the page (which confirms).
class TianKView : public QWidget {
    Q_OBJECT

public:
    explicit TianKView(QWidget* parent) : QWidget(parent) {}

    // Rebuilds the fields: one per part of the answer split at "‖", holding
    // the question's own answer.
    void initQuestion(const QuestionPtr& question);
    const QList<QLineEdit*>& fields() const { return m_fields; }
    // Marks each field right or wrong against the key and locks it.
    void showMarks(const Question& question);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeAnswer();

    QList<QLineEdit*> m_fields;
    QuestionPtr m_question;
};
