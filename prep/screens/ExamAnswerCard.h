#pragma once

#include "records/Question.h"

#include <QList>
#include <QPushButton>
#include <QWidget>

class QLabel;

// The answer card of a paper under way, over its parent: one numbered cell a
// question, filled when answered, empty when not; never right or wrong.
// A tap on a cell goes to that question. It deletes itself when closed.
class ExamAnswerCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumns = 6;

    ExamAnswerCard(QWidget* parent, const QRect& frame, const QList<QuestionPtr>& paper);

    const QList<QPushButton*>& cells() const { return m_cells; }
    QLabel* tallyLabel() const { return m_tally; }
    QPushButton* closeButton() const { return m_close; }

signals:
    void chosen(int index);

private:
    QList<QPushButton*> m_cells;
    QLabel* m_tally;
    QPushButton* m_close;
};
