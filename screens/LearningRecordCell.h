#pragma once

#include "platform/TableView.h"
#include "records/CategoryDTO.h"

#include <QLabel>

// A statistics row: the chapter's name, then totals, practice and correct
// counts with their ratios.
class LearningRecordCell : public TableViewCell {
    Q_OBJECT

public:
    explicit LearningRecordCell(QWidget* parent);

    void setItem(const CategoryDTO& chapter);
    QLabel* nameLbl() const { return m_nameLbl; }
    QLabel* practisePercStrLbl() const { return m_practisePercStrLbl; }
    QLabel* trueCountStrLbl() const { return m_trueCountStrLbl; }
    QLabel* trueCoPercStrLbl() const { return m_trueCoPercStrLbl; }
    QLabel* totalStrLbl() const { return m_totalStrLbl; }
    QLabel* practiceStrLbl() const { return m_practiceStrLbl; }

private:
    QLabel* setLabelsPropetry(const QRect& frame, const QString& text = {});

    QLabel* m_nameLbl;
    QLabel* m_totalStrLbl;
    QLabel* m_practiceStrLbl;
    QLabel* m_practisePercStrLbl;
    QLabel* m_trueCountStrLbl;
    QLabel* m_trueCoPercStrLbl;
};
