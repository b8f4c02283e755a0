/*
 * Maps each text style to a pixel size and builds fonts from it. font() starts from a default
 * QFont, while apply() keeps the widget's own font and changes only its size and weight. label()
 * makes a QLabel at the frame and styles it through apply().
 */
#include "platform/TextStyle.h"

#include <QLabel>

namespace TextStyles {

int pixels(TextStyle style)
{
    switch (style) {
    case TextStyle::Axis: return 10;
    case TextStyle::Caption: return 11;
    case TextStyle::Footnote: return 12;
    case TextStyle::Subhead: return 13;
    case TextStyle::Body: return 14;
    case TextStyle::Row: return 15;
    case TextStyle::Callout: return 16;
    case TextStyle::Title: return 17;
    case TextStyle::Headline: return 18;
    case TextStyle::Score: return 30;
    }
    // Reached only for a value outside the enum, which gets the Body size.
    return 14;
}

QFont font(TextStyle style, TextWeight weight)
{
    QFont font;
    font.setPixelSize(pixels(style));
    if (weight == TextWeight::Bold)
        font.setBold(true);
    return font;
}

void apply(QWidget* widget, TextStyle style, TextWeight weight)
{
    QFont font = widget->font();
    font.setPixelSize(pixels(style));
    font.setBold(weight == TextWeight::Bold);
    widget->setFont(font);
}

QLabel* label(QWidget* parent, const QRect& frame, TextStyle style, TextWeight weight)
{
    auto* made = new QLabel(parent);
    made->setGeometry(frame);
    apply(made, style, weight);
    return made;
}

} // namespace TextStyles
