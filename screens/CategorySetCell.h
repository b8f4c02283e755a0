#pragma once

#include "platform/TableView.h"
#include "records/CategoryDTO.h"

#include <QLabel>

// One chapter with its tick.
class CategorySetCell : public TableViewCell {
    Q_OBJECT

public:
    explicit CategorySetCell(QWidget* parent);
    void setCellItem(const CategoryDTOPtr& chapter);
    // A tap flips the chapter's selection and its tick.
    void toggle();

private:
    void showTick();

    QLabel* m_selectV;
    QLabel* m_cLab;
    CategoryDTOPtr m_myDto;
};
