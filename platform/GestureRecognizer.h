#pragma once

#include "platform/DescendantEventFilter.h"

#include <QPoint>

// Mouse-driven stand-ins for touch gesture recognisers: attached to a view,
// they watch presses, moves and releases anywhere inside it.
class GestureRecognizer : public DescendantEventFilter {
    Q_OBJECT

public:
    enum class State { Possible, Ended, Failed };

    explicit GestureRecognizer(QWidget* view) : DescendantEventFilter(view) {}

    State state() const { return m_state; }
    // When set (the default), the widget under the pointer does not see the
    // gesture's press as a click or tap once the gesture is recognised.
    bool cancelsTouchesInView() const { return m_cancelsTouches; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouches = cancels; }

signals:
    // The gesture was recognised; state() is Ended while handlers run.
    void recognized(GestureRecognizer* recognizer);

protected:
    void setState(State state) { m_state = state; }
    void recognize();

private:
    State m_state = State::Possible;
    bool m_cancelsTouches = true;
};

// A press and release without moving more than a few points.
class TapGestureRecognizer : public GestureRecognizer {
    Q_OBJECT

public:
    explicit TapGestureRecognizer(QWidget* view) : GestureRecognizer(view) {}

protected:
    bool filterEvent(QWidget* receiver, QEvent* event) override;

private:
    QPoint m_start;
};

// A horizontal drag past a threshold in one direction; fires once per press,
// as soon as the threshold is passed.
class SwipeGestureRecognizer : public GestureRecognizer {
    Q_OBJECT

public:
    enum class Direction { Left, Right };

    SwipeGestureRecognizer(QWidget* view, Direction direction)
        : GestureRecognizer(view), m_direction(direction)
    {
    }
    Direction direction() const { return m_direction; }

    static constexpr int kMinimumDistance = 50;
    static constexpr int kMaximumDrift = 40;

protected:
    bool filterEvent(QWidget* receiver, QEvent* event) override;

private:
    Direction m_direction;
    QPoint m_start;
    bool m_tracking = false;
};
