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

} // namespace PlainRows
