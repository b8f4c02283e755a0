#include "accounts/FormWidgets.h"

#include "platform/TableView.h"

#include <QLabel>

namespace FormWidgets {

QLineEdit* makeField(const QString& placeholder, bool secure, QWidget* owner)
{
    auto* field = new QLineEdit(owner);
    field->hide();
    field->setGeometry(50, 15, 250, 35);
    field->setPlaceholderText(placeholder);
    QFont font = field->font();
    font.setPixelSize(15);
    field->setFont(font);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("background: transparent; color: black;"));
    if (secure)
        field->setEchoMode(QLineEdit::Password);
    // Return ends editing in the field.
    QObject::connect(field, &QLineEdit::returnPressed, field, &QWidget::clearFocus);
    return field;
}

void fillRow(TableViewCell* cell, const QString& imageName, QLineEdit* field)
{
    cell->clearContent();
    if (!imageName.isEmpty()) {
        auto* image = new QLabel(cell->contentView());
        image->setPixmap(QPixmap(QStringLiteral(":/images/") + imageName));
        image->setGeometry(15, 20, 25, 25);
        image->show();
    }
    cell->borrowSubview(field);
}

QPushButton* makeOrangeButton(const QString& title, const QRect& frame, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setGeometry(frame);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { border-image: url(:/images/button_orange_normal.png); color: white; "
        "font-size: 17px; }"
        "QPushButton:pressed { border-image: url(:/images/button_orange_click.png); }"));
    return button;
}

} // namespace FormWidgets
