#pragma once

#include <QStringList>

class QWidget;

// What a person working by keyboard sees of the focus on a window: Tab is
// pressed through the window, from where the focus is round to where it
// started, and at every stop the focus ring must be drawn around the focused
// control (or the part of it that shows its focus), in view, and standing
// out at 3:1 or more against what lies under it along its whole length.
// Afterwards the focus goes back to where it was.
namespace FocusSweep {

// One line per stop that fails; the names of the stops visited, in order,
// go to visited when it is given.
QStringList faults(QWidget* window, QStringList* visited = nullptr);

// The ring of the focused control, measured as it is drawn now: empty when
// it stands out, else why not.
QString ringFault(QWidget* window);

} // namespace FocusSweep
