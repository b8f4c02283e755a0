#pragma once

#include "platform/TableView.h"
#include "records/CategoryType.h"

#include <QLabel>
#include <QLineEdit>

// One question type and the count of it a paper draws, edited in place.
class TypeSetCell : public TableViewCell {
    Q_OBJECT

public:
    explicit TypeSetCell(QWidget* parent);
    void setCellItem(const CategoryTypePtr& type);
    QLineEdit* numberTF() const { return m_numberTF; }
    QLabel* typeNameLab() const { return m_typeNameLab; }

private:
    QLabel* m_typeNameLab;
    QLineEdit* m_numberTF;
    CategoryTypePtr m_myDto;
};
