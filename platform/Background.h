#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace Background {

// Paints a plain widget's whole area in one colour, the way a view's
// background colour behaves; child widgets draw over it.
inline void fill(QWidget* widget, const QColor& colour)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

} // namespace Background
