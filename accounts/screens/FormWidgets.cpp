#include "accounts/screens/FormWidgets.h"

#include "platform/ImageCache.h"
#include "platform/TableView.h"
#include "platform/TextStyle.h"
#include "shell/Theme.h"

#include <QApplication>
#include <QLabel>

#include <cmath>

namespace FormWidgets {

QLineEdit* makeField(const QString& placeholder, bool secure, QWidget* owner)
{
    auto* field = new QLineEdit(owner);
    field->hide();
    field->setGeometry(50, 15, 250, 35);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    TextStyles::apply(field, TextStyle::Row);
    // Palettes, not style sheets, on the login screen: the first style sheet
    // costs the first window about a millisecond, and its images load every
    // image plugin.
    field->setFrame(false);
    if (secure)
        field->setEchoMode(QLineEdit::Password);
    return field;
}

void chain(const QList<QLineEdit*>& fields, QObject* context, std::function<void()> send)
{
    for (qsizetype i = 0; i + 1 < fields.size(); ++i) {
        QLineEdit* next = fields.at(i + 1);
        QObject::connect(fields.at(i), &QLineEdit::returnPressed, next,
                         [next] { next->setFocus(Qt::TabFocusReason); });
    }
    if (!fields.isEmpty())
        QObject::connect(fields.last(), &QLineEdit::returnPressed, context, std::move(send));
}

void fillRow(TableViewCell* cell, const QString& imageName, QLineEdit* field, int rowHeight)
{
    constexpr int kImageSize = 25;
    cell->clearContent();
    if (!imageName.isEmpty()) {
        auto* image = new QLabel(cell->contentView());
        image->setPixmap(ImageCache::named(imageName));
        image->setGeometry(15, int(std::lround((rowHeight - kImageSize) / 2.0)), kImageSize,
                           kImageSize);
        image->show();
    }
    field->move(field->x(), int(std::lround((rowHeight - field->height()) / 2.0)));
    // The field shows the row through it, so its text takes the row's colours.
    QPalette colours = field->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Theme::current().primaryText);
    colours.setColor(QPalette::PlaceholderText,
                     Theme::nightOn() ? Theme::night().secondaryText
                                      : QApplication::palette().color(QPalette::PlaceholderText));
    field->setPalette(colours);
    cell->borrowSubview(field);
}

ImageButton* makeOrangeButton(const QString& title, const QRect& frame, QWidget* parent)
{
    auto* button = new ImageButton(parent);
    button->setText(title);
    button->setGeometry(frame);
    const auto paint = [button] {
        button->setBackgroundImage(Theme::image(QStringLiteral("button_orange_normal.png")));
        button->setBackgroundImage(Theme::image(QStringLiteral("button_orange_click.png")),
                                   ImageButton::State::Pressed);
        button->setTitleColour(Theme::current().buttonTitle);
    };
    paint();
    Theme::follow(button, paint);
    button->setTitleStyle(TextStyle::Title);
    return button;
}

} // namespace FormWidgets
