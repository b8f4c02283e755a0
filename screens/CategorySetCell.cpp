#include "screens/CategorySetCell.h"

#include "shell/Theme.h"

CategorySetCell::CategorySetCell(QWidget* parent)
    : TableViewCell(QStringLiteral("cellID"), parent), m_selectV(new QLabel(contentView())),
      m_cLab(new QLabel(contentView()))
{
    setSelectionHighlight(false);
    m_selectV->setGeometry(10, 10, 25, 25);
    m_selectV->setScaledContents(true);
    m_cLab->setGeometry(45, 10, 250, 24);
    m_cLab->setStyleSheet(QStringLiteral("background: transparent;"));
}

void CategorySetCell::setCellItem(const CategoryDTOPtr& chapter)
{
    m_myDto = chapter;
    m_cLab->setText(chapter->categoryName);
    showTick();
}

void CategorySetCell::toggle()
{
    if (!m_myDto)
        return;
    m_myDto->bSelect = !m_myDto->bSelect;
    showTick();
}

void CategorySetCell::showTick()
{
    m_selectV->setPixmap(Theme::image(m_myDto && m_myDto->bSelect ? QStringLiteral("checkN.png")
                                                                  : QStringLiteral("check.png")));
}
