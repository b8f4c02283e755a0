#pragma once

#include "platform/ImageButton.h"

#include <QLineEdit>
#include <QList>
#include <QString>

#include <functional>

class TableViewCell;

// The controls the sign-in and registration forms share.
namespace FormWidgets {

// A text field 250 × 35 at x 50 (fillRow centres it in its row), system font
// 15, clear background; the owner keeps it while rows borrow it.
QLineEdit* makeField(const QString& placeholder, bool secure, QWidget* owner);

// Empties the row, then shows the image (when named) and the field in it,
// both centred in a row rowHeight points high.
void fillRow(TableViewCell* cell, const QString& imageName, QLineEdit* field, int rowHeight);
// Return in a field moves on to the next one; in the last it sends the form.
void chain(const QList<QLineEdit*>& fields, QObject* context, std::function<void()> send);

// The orange button with a white title, drawn from its two images.
ImageButton* makeOrangeButton(const QString& title, const QRect& frame, QWidget* parent);

} // namespace FormWidgets
