#include "platform/DescendantEventFilter.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>

DescendantEventFilter::DescendantEventFilter(QWidget* root) : QObject(root), m_root(root)
{
    watch(root);
}

void DescendantEventFilter::watch(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children()) {
        if (child->isWidgetType())
            watch(child);
    }
}

void DescendantEventFilter::unwatch(QObject* object)
{
    object->removeEventFilter(this);
    for (QObject* child : object->children())
        unwatch(child);
}

void DescendantEventFilter::cancelPress(QWidget* receiver)
{
    const QPointF outside(-100000.0, -100000.0);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, receiver->mapToGlobal(outside),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    m_cancelling = true;
    QCoreApplication::sendEvent(receiver, &release);
    m_cancelling = false;
}

bool DescendantEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watch(child);
        return false;
    }
    // A widget that leaves (to another parent, or on its way out) is no
    // longer this root's: its events are none of the recognisers' business.
    if (event->type() == QEvent::ChildRemoved) {
        unwatch(static_cast<QChildEvent*>(event)->child());
        return false;
    }
    if (m_cancelling || !watched->isWidgetType())
        return false;
    return filterEvent(static_cast<QWidget*>(watched), event);
}
