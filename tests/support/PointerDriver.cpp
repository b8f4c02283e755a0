#include "tests/support/PointerDriver.h"

#include <QApplication>
#include <QMouseEvent>

void PointerDriver::send(QEvent::Type type, QPoint windowPoint, Qt::MouseButton button,
                         Qt::MouseButtons buttons)
{
    if (!m_grabber)
        return;
    const QPointF local = m_grabber->mapFrom(m_window, windowPoint);
    QMouseEvent event(type, local, m_window->mapToGlobal(QPointF(windowPoint)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(m_grabber, &event);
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
    for (int i = 1; i <= steps; ++i)
        moveTo(from + (to - from) * i / steps);
    release();
}
