#pragma once

#include "platform/TableView.h"
#include "platform/TextMeasure.h"
#include "records/Question.h"

// One row of the notes list: the question text, then the note.
class LearningRecordListCell : public TableViewCell {
    Q_OBJECT

public:
    explicit LearningRecordListCell(QWidget* parent);

    void setItem(const QuestionPtr& question);
    // The row height a record needs.
    static int height(const QuestionPtr& question);
    TextLabel* titleLbl() const { return m_titleLbl; }
    TextLabel* noteLbl() const { return m_noteLbl; }

private:
    static void setLabelsPropetry(TextLabel* label);

    TextLabel* m_titleLbl;
    TextLabel* m_noteLbl;
};
