#pragma once

#include "platform/TableView.h"

#include <QLabel>
#include <QPushButton>

// A chapter row with the small answer-card button at its right.
class CategoryTipCell : public TableViewCell {
    Q_OBJECT

public:
    explicit CategoryTipCell(QWidget* parent);

    QLabel* titleLab() const { return m_titleLab; }
    QPushButton* tipBtn() const { return m_tipBtn; }
    QString categoryid;

    void tipAction();

signals:
    void gotoTip(const QString& chapterId);

private:
    QLabel* m_titleLab;
    QPushButton* m_tipBtn;
};
