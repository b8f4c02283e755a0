#pragma once

#include "platform/TableView.h"

#include <QLabel>

// The plain white row several lists share: emptied, no highlight, a title
// in the system font at the left.
namespace PlainRows {

TableViewCell* titleRow(TableView* table, const QString& identifier, const QString& title,
                        int height, int fontPixels = 16);

} // namespace PlainRows
