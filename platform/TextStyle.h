#pragma once

#include <QFont>
#include <QRect>

class QLabel;
class QWidget;

// The interface's text styles, by size in points on the 320-point screen.
// Every label, title and button that does not follow the question font
// names one of them instead of a size of its own.
enum class TextStyle {
    Axis,     // 10: a chart's axis labels
    Caption,  // 11: notices and small print
    Footnote, // 12: sizes and dates beside a list row's title
    Subhead,  // 13: the exam room's rows, a stepper's value
    Body,     // 14: messages, notes, form captions
    Row,      // 15: list rows, fields, guide and help text
    Callout,  // 16: text buttons on a bar or sheet, verdicts, answer card rows
    Title,    // 17: the navigation bar's and an alert's titles, an alert's buttons
    Headline, // 18: filled buttons, headings, the exam clock
    Score,    // 30: a paper's score
};

enum class TextWeight { Regular, Bold };

namespace TextStyles {

int pixels(TextStyle style);
// The interface font in the style.
QFont font(TextStyle style, TextWeight weight = TextWeight::Regular);
// Gives the widget's own font the style's size and weight.
void apply(QWidget* widget, TextStyle style, TextWeight weight = TextWeight::Regular);
// A label of the style at the frame.
QLabel* label(QWidget* parent, const QRect& frame, TextStyle style,
              TextWeight weight = TextWeight::Regular);

} // namespace TextStyles
