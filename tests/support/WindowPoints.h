#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class QWidget;

// Presses and types the way a person does: at a point of the top-level
// window, through the window system's own delivery, so a control covered by
// another widget is not pressed. Each action first checks that the widget
// under the point is the control meant (or a child of it) and fails with the
// name of whatever lies on top otherwise:
//
//     ASSERT_TRUE(WindowPoints::click(screen->okBtn()));
namespace WindowPoints {

// The control's centre (or a point of its own), in its top-level window.
QPoint inWindow(const QWidget* control);
QPoint inWindow(const QWidget* control, QPoint local);

// Whether the control, or a widget inside it, is topmost at the point.
::testing::AssertionResult isTopmostAt(const QWidget* control, QPoint local);
::testing::AssertionResult isTopmost(const QWidget* control);

// A left click at the control's centre (or at a point of its own).
::testing::AssertionResult click(QWidget* control);
::testing::AssertionResult click(QWidget* control, QPoint local);
// A press held at the control's centre, and its release there.
::testing::AssertionResult press(QWidget* control);
void release(QWidget* control);
// Clicks the field, then types the text into whatever took the focus, which
// must be the field: key by key, or committed by an input method when it is
// not ASCII, as Chinese is typed.
::testing::AssertionResult type(QWidget* field, const QString& text);
// A key press and release sent to the focused widget through the window.
void pressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The layer a person sees: the topmost visible child filling the whole
// window (a presented stack, an alert), or the window itself. What lies
// under such a layer is out of reach on purpose.
QWidget* shownLayer(QWidget* window);

// Every visible, enabled button, row and field of the window's shown layer
// (the topmost stack or alert filling the window) whose centre is on screen
// but covered by another widget, described for a failure message.
QStringList coveredControls(QWidget* window);
// Succeeds when no control of the window is covered; names them otherwise.
::testing::AssertionResult everyControlReachable(QWidget* window);

} // namespace WindowPoints
