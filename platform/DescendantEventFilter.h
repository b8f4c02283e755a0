#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QEvent;
class QMouseEvent;

// Sees the events of a widget and of every widget inside it, present and
// future (and no longer those of a widget that leaves it), the way a touch
// framework lets a view's recognisers see the touches of its subviews.
// Subclasses answer true to keep an event from its receiver.
class DescendantEventFilter : public QObject {
    Q_OBJECT

public:
    explicit DescendantEventFilter(QWidget* root);

    QWidget* root() const { return m_root; }

protected:
    virtual bool filterEvent(QWidget* receiver, QEvent* event) = 0;

    // Ends a press the receiver has seen without it counting as a click or a
    // tap: a release far outside the widget, which this filter lets through.
    void cancelPress(QWidget* receiver);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    void unwatch(QObject* object);

    QPointer<QWidget> m_root;
    bool m_cancelling = false;
};
