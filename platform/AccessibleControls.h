#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

// What Qt's accessibility (and through it AT-SPI, for screen readers such as
// Orca) learns of the stand-in's own controls: a name, a role and a state for
// image buttons, switches, tabs, table rows and text labels, and for any
// button a screen gives a role of its own (a question's options). Qt's own
// widgets keep Qt's interfaces.
namespace AccessibleControls {

// Makes the interfaces known to Qt; the controls call it when they are made,
// and calls after the first do nothing.
void install();

// The role a control reports in place of its class's (a tab, a radio or
// check option, an alert).
void setRole(QWidget* control, QAccessible::Role role);

// The name a control without a name of its own goes by: the texts it shows,
// in order, or for a control in a table row without text, the row's.
QString shownText(const QWidget* widget);

} // namespace AccessibleControls
