#pragma once

#include "platform/TableView.h"
#include "platform/TextStyle.h"

#include <QLabel>

class ImageButton;

// The plain white row several lists share: emptied, no highlight, a title
// in the system font at the left.
namespace PlainRows {

TableViewCell* titleRow(TableView* table, const QString& identifier, const QString& title,
                        int height, TextStyle style = TextStyle::Callout);

// A −/value/+ stepper (font size, interface scale) in the current day or night look.
void paintStepper(ImageButton* smaller, QLabel* value, ImageButton* larger);

// The controls of a stepper at the right of a 60-point row.
struct Stepper {
    ImageButton* smaller;
    QLabel* value;
    ImageButton* larger;
};
// Makes a stepper on row; each button has an object name (for the keys' and
// the tests' sake) and a name a screen reader reads. Painted by paintStepper.
Stepper addStepper(QWidget* row, const QString& smallerName, const QString& smallerLabel,
                   const QString& largerName, const QString& largerLabel);

} // namespace PlainRows
