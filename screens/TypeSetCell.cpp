#include "screens/TypeSetCell.h"

#include "shell/Theme.h"

#include <QRegularExpressionValidator>

TypeSetCell::TypeSetCell(QWidget* parent)
    : TableViewCell(QStringLiteral("cellID"), parent), m_typeNameLab(new QLabel(contentView())),
      m_numberTF(new QLineEdit(contentView()))
{
    setSelectionHighlight(false);
    m_typeNameLab->setGeometry(15, 0, 190, 44);
    m_typeNameLab->setStyleSheet(QStringLiteral("background: transparent;"));
    m_numberTF->setObjectName(QStringLiteral("numberTF"));
    m_numberTF->setGeometry(210, 7, 60, 30);
    m_numberTF->setAlignment(Qt::AlignCenter);
    m_numberTF->setInputMethodHints(Qt::ImhDigitsOnly);
    // A count is 0 to 999: digits only, at most three.
    m_numberTF->setMaxLength(3);
    m_numberTF->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,3}")), m_numberTF));
    // By day a grey field the row shows through; at night a dark one in a light frame.
    const auto paint = [this] {
        const Palette& colours = Theme::current();
        m_numberTF->setStyleSheet(
            QStringLiteral(
                "QLineEdit { background: %1; border: 1px solid %2; border-radius: 4px; }")
                .arg(Theme::css(colours.searchField), Theme::css(colours.searchFieldEdge)));
        QPalette palette = m_numberTF->palette();
        palette.setColor(QPalette::Text, colours.primaryText);
        m_numberTF->setPalette(palette);
    };
    paint();
    Theme::follow(this, paint);
    // The record holds what the field shows, keystroke by keystroke: 保存
    // pressed while the field still has the keyboard saves what it shows.
    connect(m_numberTF, &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (m_myDto)
            m_myDto->number = typed;
    });
    connect(m_numberTF, &QLineEdit::returnPressed, m_numberTF, &QWidget::clearFocus);
}

void TypeSetCell::setCellItem(const CategoryTypePtr& type)
{
    m_myDto = type;
    m_typeNameLab->setText(type->typeName);
    m_numberTF->setAccessibleName(QStringLiteral("%1题数").arg(type->typeName));
    m_numberTF->setText(type->number);
}
