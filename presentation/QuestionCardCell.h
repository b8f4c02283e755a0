#pragma once

#include "platform/TableView.h"
#include "records/Question.h"

#include <QLabel>

// One question of the answer card: a coloured bar for its state, its id and
// sub-question text, an arrow.
class QuestionCardCell : public TableViewCell {
    Q_OBJECT

public:
    explicit QuestionCardCell(QWidget* parent);

    void setQuestionDto(const QuestionPtr& question);
    QLabel* questionNameLbl() const { return m_questionNameLbl; }
    QColor barColour() const;

private:
    QWidget* m_backImgView;
    QLabel* m_questionNameLbl;
    QLabel* m_rightImgView;
};
