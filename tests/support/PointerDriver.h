#pragma once

#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QWidget>

// Drives the left mouse button the way the window system does: the press
// goes to the deepest widget under the point, and that widget keeps every
// move and the release until the button comes up (implicit grab).
class PointerDriver {
public:
    explicit PointerDriver(QWidget* window) : m_window(window) {}

    void press(QPoint windowPoint);
    void moveTo(QPoint windowPoint);
    void release();
    // Press, a few moves and a release, from one point to another.
    void drag(QPoint from, QPoint to, int steps = 8);
    // Turns the wheel by notches (negative: towards the user, scrolling
    // down) over the point; the widget under it, or the first of its parents
    // that takes the wheel, scrolls.
    void wheel(QPoint windowPoint, int notches);
    // The widget under the point that received the last press.
    QWidget* grabber() const { return m_grabber; }

private:
    void send(QEvent::Type type, QPoint windowPoint, Qt::MouseButton button,
              Qt::MouseButtons buttons);

    QWidget* m_window;
    QPointer<QWidget>
        m_grabber; // gone when the widget was deleted mid-drag, as the window system forgets it

    QPoint m_last;
};
