#pragma once

#include "platform/TableView.h"
#include "platform/TextStyle.h"

#include <QPushButton>
#include <QString>

// Fills a catalogue row: the 40 × 40 icon "<stem>.png", the name, and the
// grey arrow when the row leads on. The row is emptied first.
namespace SubjectRow {

TableViewCell* fill(TableView* table, const QString& iconStem, const QString& text, TextStyle style,
                    bool arrow);

// The close button both selection screens carry: it closes the whole stack.
QPushButton* makeCloseButton(QWidget* parent);

} // namespace SubjectRow
