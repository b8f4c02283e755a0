#include "screens/CategoryTipCell.h"

#include "shell/Theme.h"

#include <QIcon>

CategoryTipCell::CategoryTipCell(QWidget* parent)
    : TableViewCell(QStringLiteral("CategoryTipCell"), parent),
      m_titleLab(new QLabel(contentView())), m_tipBtn(new QPushButton(contentView()))
{
    m_titleLab->setGeometry(10, 0, 220, 44);
    m_titleLab->setStyleSheet(QStringLiteral("background: transparent;"));
    m_tipBtn->setObjectName(QStringLiteral("tipBtn"));
    m_tipBtn->setAccessibleName(QStringLiteral("题卡"));
    m_tipBtn->setGeometry(235, 0, 44, 44);
    m_tipBtn->setFlat(true);
    m_tipBtn->setFocusPolicy(Qt::TabFocus);
    m_tipBtn->setStyleSheet(QStringLiteral("border: none;"));
    m_tipBtn->setIconSize(QSize(44, 44));
    const auto paint = [this] {
        m_tipBtn->setIcon(QIcon(Theme::image(QStringLiteral("common_button_tika_pressed.png"))));
    };
    paint();
    Theme::follow(this, paint);
    connect(m_tipBtn, &QPushButton::clicked, this, &CategoryTipCell::tipAction);
}

void CategoryTipCell::tipAction()
{
    emit gotoTip(categoryid);
}
