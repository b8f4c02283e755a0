/*
 * Builds the plain rows and steppers that list screens share: titleRow fills a reused or new cell
 * with one title label, addStepper places a smaller button, a centred value label and a larger
 * button on a row, and paintStepper gives those three their images and colours. Painting reads the
 * theme at the moment of the call, so a change of theme needs another call.
 */
#include "screens/PlainRows.h"

#include "platform/ImageButton.h"
#include "shell/Theme.h"

namespace PlainRows {

TableViewCell* titleRow(TableView* table, const QString& identifier, const QString& title,
                        int height, TextStyle style)
{
    TableViewCell* cell = table->dequeueReusableCell(identifier);
    if (!cell)
        cell = new TableViewCell(identifier, table);
    cell->setSelectionHighlight(false);
    cell->clearContent();
    auto* label = new QLabel(title, cell->contentView());
    label->setObjectName(QStringLiteral("titleLabel"));
    // The label fills the row's whole height, and QLabel centres text vertically by default, so
    // the title sits mid-row at any height passed in.
    label->setGeometry(15, 0, 290, height);
    TextStyles::apply(label, style); // in the palette's text colour, by day and by night
    label->show();
    return cell;
}

void paintStepper(ImageButton* smaller, QLabel* value, ImageButton* larger)
{
    const bool night = Theme::nightOn();
    smaller->setImageNamed(night ? QStringLiteral("productDetail_delete_night.png")
                                 : QStringLiteral("productDetail_delete_enabled.png"));
    larger->setImageNamed(night ? QStringLiteral("productDetail_add_night.png")
                                : QStringLiteral("productDetail_add_enabled.png"));
    const Palette& colours = Theme::current();
    TextStyles::apply(value, TextStyle::Subhead);
    value->setStyleSheet(
        QStringLiteral("background: transparent; border: 1px solid %1; %2")
            .arg(Theme::css(colours.frame), Theme::textStyle(colours.primaryText)));
}

Stepper addStepper(QWidget* row, const QString& smallerName, const QString& smallerLabel,
                   const QString& largerName, const QString& largerLabel)
{
    auto* smaller = new ImageButton(row);
    smaller->setObjectName(smallerName);
    smaller->setAccessibleName(smallerLabel);
    // In a 60-point row the 40-point buttons at y 10 and the 22-point value at y 19 are centred
    // vertically, and they run left to right from x 186.
    smaller->setGeometry(186, 10, 40, 40);
    auto* value = new QLabel(row);
    value->setGeometry(226, 19, 42, 22);
    value->setAlignment(Qt::AlignCenter);
    auto* larger = new ImageButton(row);
    larger->setObjectName(largerName);
    larger->setAccessibleName(largerLabel);
    larger->setGeometry(267, 10, 40, 40);
    return {smaller, value, larger};
}

} // namespace PlainRows
