#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>

// View animations. Tests switch them to instant: every animation then ends
// at once, with the same end state and the same completion call.
namespace Animations {

void setInstant(bool instant);
bool isInstant();

// Moves a widget's frame to target over the duration, then runs done (never
// after the widget is gone). A new frame animation of the same widget
// replaces the running one.
void animateGeometry(QWidget* widget, const QRect& target, int milliseconds,
                     std::function<void()> done = {});

// The running frame animation of a widget, if any, jumps to its end.
void finishGeometry(QWidget* widget);

} // namespace Animations
