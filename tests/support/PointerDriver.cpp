/*
 * Synthesises the window system's left button and wheel. press picks the deepest child under the
 * point, or the window itself, as grabber. Moves and the release go to that grabber, mapped into
 * its own coordinates, and release forgets it. drag chains a press, evenly spaced moves and a
 * release. wheel walks from the widget under the point up to the window until one takes the event.
 */
#include "tests/support/PointerDriver.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

void PointerDriver::send(QEvent::Type type, QPoint windowPoint, Qt::MouseButton button,
                         Qt::MouseButtons buttons)
{
    // No press yet, or the grabber was deleted and the QPointer went null: the event goes nowhere.
    if (!m_grabber)
        return;
    const QPointF local = m_grabber->mapFrom(m_window, windowPoint);
    QMouseEvent event(type, local, m_window->mapToGlobal(QPointF(windowPoint)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(m_grabber, &event);
    // Kept so release() lands where the pointer last was.
    m_last = windowPoint;
}

void PointerDriver::press(QPoint windowPoint)
{
    QWidget* under = m_window->childAt(windowPoint);
    m_grabber = under ? under : m_window;
    send(QEvent::MouseButtonPress, windowPoint, Qt::LeftButton, Qt::LeftButton);
}

void PointerDriver::moveTo(QPoint windowPoint)
{
    send(QEvent::MouseMove, windowPoint, Qt::NoButton, Qt::LeftButton);
}

void PointerDriver::release()
{
    send(QEvent::MouseButtonRelease, m_last, Qt::LeftButton, Qt::NoButton);
    m_grabber = nullptr;
}

void PointerDriver::drag(QPoint from, QPoint to, int steps)
{
    press(from);
    // From (0,0) to (16,8) with 8 steps the moves go to (2,1), (4,2) … (16,8), so the last move
    // always reaches to; with steps of 0 or less no move is sent.
    for (int i = 1; i <= steps; ++i)
        moveTo(from + (to - from) * i / steps);
    release();
}

void PointerDriver::wheel(QPoint windowPoint, int notches)
{
    // 120 units make one notch of 15 degrees, Qt's usual step.
    constexpr int kNotch = 120; // eighths of a degree
    // Qt hands a wheel event on to the parents only when the window system
    // sent it: the driver does so itself, until a widget takes it.
    QWidget* under = m_window->childAt(windowPoint);
    // The walk stops at the window: its parent is never asked.
    for (QWidget* receiver = under ? under : m_window; receiver;
         receiver = receiver->isWindow() ? nullptr : receiver->parentWidget()) {
        QWheelEvent event(receiver->mapFrom(m_window, QPointF(windowPoint)),
                          m_window->mapToGlobal(QPointF(windowPoint)), QPoint(),
                          QPoint(0, notches * kNotch), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(receiver, &event);
        // A widget that does not take the wheel ignores the event, so the next parent gets a fresh
        // event mapped to its own coordinates.
        if (event.isAccepted())
            return;
    }
}
