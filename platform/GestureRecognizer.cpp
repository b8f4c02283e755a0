/*
 * Turns the mouse events that reach a view's descendants into tap and swipe recognitions. A press
 * arms a recognizer and records where it began; later moves either fail it or, for a swipe, fire
 * it, and for a tap the release fires it. recognize() holds the state at Ended only while the
 * recognized signal's handlers run, then returns it to Possible. When cancelsTouchesInView is set,
 * cancelPress is called on the receiver and the event that completed the gesture is swallowed.
 */
#include "platform/GestureRecognizer.h"

#include <QMouseEvent>

namespace {

// Manhattan distance in points: moving 6 right and 5 down is 11, which fails a tap.
constexpr int kTapSlop = 10;

QPoint globalPoint(QEvent* event)
{
    // Global positions, so a press and a move delivered to different descendants are measured in
    // one coordinate space.
    return static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
}

bool isLeftButton(QEvent* event)
{
    return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
}

} // namespace

void GestureRecognizer::recognize()
{
    m_state = State::Ended;
    emit recognized(this);
    m_state = State::Possible;
}

bool TapGestureRecognizer::filterEvent(QWidget* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (isLeftButton(event)) {
            setState(State::Possible);
            m_start = globalPoint(event);
        }
        return false;
    case QEvent::MouseMove:
        // Once failed, later moves are ignored and the release cannot fire until the next press
        // rearms the tap.
        if (state() == State::Possible &&
            (globalPoint(event) - m_start).manhattanLength() > kTapSlop)
            setState(State::Failed);
        return false;
    case QEvent::MouseButtonRelease:
        if (!isLeftButton(event) || state() != State::Possible)
            return false;
        if (cancelsTouchesInView())
            cancelPress(receiver);
        recognize();
        return cancelsTouchesInView();
    default: return false;
    }
}

bool SwipeGestureRecognizer::filterEvent(QWidget* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (isLeftButton(event)) {
            m_tracking = true;
            setState(State::Possible);
            m_start = globalPoint(event);
        }
        return false;
    case QEvent::MouseMove: {
        if (!m_tracking)
            return false;
        const QPoint moved = globalPoint(event) - m_start;
        // Drift is checked first, so a move of 60 across and 45 down fails rather than firing.
        if (std::abs(moved.y()) > kMaximumDrift) {
            m_tracking = false;
            setState(State::Failed);
            return false;
        }
        // Distance in the swipe's own direction: for Left, x = -50 gives 50, which fires; moving
        // the wrong way gives a negative value and never fires.
        const int along = m_direction == Direction::Right ? moved.x() : -moved.x();
        if (along < kMinimumDistance)
            return false;
        // Tracking stops before firing, so one press fires at most once, however far it drags on.
        m_tracking = false;
        if (cancelsTouchesInView())
            cancelPress(receiver);
        recognize();
        return cancelsTouchesInView();
    }
    case QEvent::MouseButtonRelease: m_tracking = false; return false;
    default: return false;
    }
}
