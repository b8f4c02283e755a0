#pragma once

#include <QWidget>

// The bottom edge of a view: its top plus its height.
inline int bottom(const QWidget* view)
{
    return view->geometry().bottom() + 1;
}

// Moves a view so that its bottom edge is at value, keeping its size and x.
inline void setBottom(QWidget* view, int value)
{
    view->move(view->x(), value - view->height());
}
