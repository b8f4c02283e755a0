/*
 * Scrolls a content widget by moving it to minus the content offset, which stays between the
 * minimum (minus the top-left inset) and the maximum (content size plus bottom-right inset, less
 * the view size). The Dragger filter moves the offset live during a drag and calls endDrag on
 * release; with paging on, endDrag animates to the nearest page through setContentOffset. Wheel,
 * resize, inset and size changes all reclamp and pass through applyOffset, the one place that
 * moves the content and emits didScroll.
 */
#include "platform/ScrollView.h"

#include "platform/Animations.h"
#include "platform/DescendantEventFilter.h"

#include <QMouseEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Points the pointer must travel along its main axis before a press becomes a drag; shorter moves
// stay with the pressed widget as a click.
constexpr int kDragThreshold = 8;
constexpr int kScrollAnimationMs = 300;

} // namespace

// Turns left-button drags anywhere inside the view into scrolling. A press
// goes to the widget under it as usual; once the pointer has moved past the
// threshold along an axis the view can scroll, the press is cancelled for
// that widget and the drag belongs to the view.
class ScrollView::Dragger : public DescendantEventFilter {
public:
    explicit Dragger(ScrollView* view) : DescendantEventFilter(view), m_view(view) {}

protected:
    // Presses are always passed on; moves and the release of a drag are swallowed, so the widget
    // that got the press never sees them.
    bool filterEvent(QWidget* receiver, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            m_pressed = true;
            m_start = mouse->globalPosition().toPoint();
            // The drag measures from the press, so the offset follows the pointer one to one:
            // moving 30 points down sets the offset to the start offset minus 30.
            m_startOffset = m_view->contentOffset();
            m_view->stopAnimation();
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!m_pressed || !(mouse->buttons() & Qt::LeftButton) || !m_view->m_scrollEnabled)
                return false;
            const QPoint moved = mouse->globalPosition().toPoint() - m_start;
            if (!m_view->m_dragging) {
                if (!startsDrag(moved))
                    return false;
                m_view->m_dragging = true;
                // Once a drag starts, the press is taken from the widget under the pointer, so
                // releasing does not click it.
                cancelPress(receiver);
            }
            // Both axes follow the pointer; clamping pins an axis with no room to scroll at its
            // minimum.
            m_view->applyOffset(m_view->clamped(m_startOffset - moved));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                return false;
            m_pressed = false;
            if (!m_view->m_dragging)
                return false;
            m_view->endDrag();
            return true;
        }
        default: return false;
        }
    }

private:
    // A drag starts along an axis the content can scroll, in the direction
    // the pointer mostly moved.
    bool startsDrag(const QPoint& moved) const
    {
        // Ties go horizontal: a move of (10, −3) is horizontal with distance 10, past the
        // threshold, so it starts a drag only if the content is wider than the room.
        const bool horizontal = std::abs(moved.x()) >= std::abs(moved.y());
        const int distance = horizontal ? std::abs(moved.x()) : std::abs(moved.y());
        if (distance < kDragThreshold)
            return false;
        const QPoint low = m_view->minimumOffset();
        const QPoint high = m_view->maximumOffset();
        return horizontal ? high.x() > low.x() : high.y() > low.y();
    }

    ScrollView* m_view;
    bool m_pressed = false;
    QPoint m_start;
    QPoint m_startOffset;
};

ScrollView::ScrollView(QWidget* parent) : QWidget(parent), m_content(new QWidget(this))
{
    new Dragger(this);
}

void ScrollView::setBackgroundColour(const QColor& colour)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
}

void ScrollView::setContentSize(const QSize& size)
{
    m_contentSize = size;
    m_content->resize(size);
    applyOffset(clamped(m_offset));
}

void ScrollView::setContentInset(const QMargins& inset)
{
    // The offset keeps its distance from the content's top-left corner.
    const QPoint shift(inset.left() - m_inset.left(), inset.top() - m_inset.top());
    // When the top inset goes from 0 to 64, the shift is 64, so a resting offset of (0, 0) becomes
    // (0, −64) and the content's top edge stays in view.
    m_inset = inset;
    applyOffset(clamped(m_offset - shift));
}

QPoint ScrollView::minimumOffset() const
{
    return QPoint(-m_inset.left(), -m_inset.top());
}

QPoint ScrollView::maximumOffset() const
{
    // Content shorter than the room falls back to the minimum. Content 300 high in a view 600 high
    // cannot scroll vertically, while content 1000 high gives a maximum y of 400 plus the bottom
    // inset.
    const QPoint low = minimumOffset();
    return QPoint(std::max(low.x(), m_contentSize.width() + m_inset.right() - width()),
                  std::max(low.y(), m_contentSize.height() + m_inset.bottom() - height()));
}

QPoint ScrollView::clamped(const QPoint& offset) const
{
    const QPoint low = minimumOffset();
    const QPoint high = maximumOffset();
    return QPoint(std::clamp(offset.x(), low.x(), high.x()),
                  std::clamp(offset.y(), low.y(), high.y()));
}

void ScrollView::applyOffset(const QPoint& offset)
{
    // The content is moved even when the offset is unchanged, so a reclamp puts it back in place;
    // didScroll fires only on a real change.
    m_content->move(-offset.x(), -offset.y());
    if (offset == m_offset)
        return;
    m_offset = offset;
    emit didScroll(m_offset);
}

void ScrollView::stopAnimation()
{
    if (m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
}

namespace {

// The shift along one axis that brings [low, high] inside [from, to],
// favouring its start when it is longer than the room.
int shiftToShow(int low, int high, int from, int to)
{
    // With room from 0 to 599, an area from −20 gives −20 and scrolls up. An area from 500 to 700
    // gives min(101, 500) = 101. An area from 100 to 800 gives min(201, 100) = 100, which brings
    // its top to the room's top.
    if (low < from)
        return low - from;
    if (high > to)
        return std::min(high - to, low - from);
    return 0;
}

} // namespace

void ScrollView::scrollToShow(const QWidget* descendant)
{
    if (descendant && m_content->isAncestorOf(descendant))
        scrollToShow(QRect(descendant->mapTo(m_content, QPoint()), descendant->size()));
}

void ScrollView::scrollToShow(const QRect& contentArea)
{
    // Both are compared in the view's coordinates: the room is the view less its inset, and the
    // area is shifted by the content's position, which is minus the offset.
    const QRect room = rect().marginsRemoved(m_inset);
    const QRect area = contentArea.translated(m_content->pos());
    const QPoint shift(shiftToShow(area.left(), area.right(), room.left(), room.right()),
                       shiftToShow(area.top(), area.bottom(), room.top(), room.bottom()));
    if (!shift.isNull())
        setContentOffset(clamped(m_offset + shift));
}

void ScrollView::scrollBy(int points)
{
    setContentOffset(clamped(m_offset + QPoint(0, points)));
}

void ScrollView::setContentOffset(const QPoint& offset, bool animated)
{
    stopAnimation();
    // The offset is used as given, not clamped; the callers in this file clamp first.
    if (!animated || Animations::isInstant() || offset == m_offset) {
        applyOffset(offset);
        return;
    }
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kScrollAnimationMs);
    m_animation->setStartValue(m_offset);
    m_animation->setEndValue(offset);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyOffset(value.toPoint()); });
    // Rest is reported only when no drag is under way.
    connect(m_animation, &QVariantAnimation::finished, this, [this, offset] {
        applyOffset(offset); // the last step lands exactly
        m_animation->deleteLater();
        m_animation = nullptr;
        if (!m_dragging)
            emit didEndDecelerating();
    });
    m_animation->start();
}

void ScrollView::endDrag()
{
    m_dragging = false;
    // Without paging, or before the view has a size to divide by, the view rests where the drag
    // left it.
    if (!m_paging || width() <= 0 || height() <= 0) {
        emit didEndDecelerating();
        return;
    }
    // A drag released part-way settles on the nearest page boundary.
    const QPoint page(width(), height());
    // Each axis rounds to the nearest page. In a view 320 wide, an offset of 500 is 1.5625 pages,
    // which rounds to 2 and gives 640 before clamping; an offset of 100 settles on 0.
    const QPoint settled(int(std::lround(double(m_offset.x()) / page.x())) * page.x(),
                         int(std::lround(double(m_offset.y()) / page.y())) * page.y());
    const QPoint target = clamped(settled);
    if (target == m_offset || Animations::isInstant()) {
        applyOffset(target);
        emit didEndDecelerating();
        return;
    }
    setContentOffset(target, true);
}

void ScrollView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyOffset(clamped(m_offset));
}

void ScrollView::wheelEvent(QWheelEvent* event)
{
    if (!m_scrollEnabled) {
        event->ignore();
        return;
    }
    // A mouse wheel moves 25 points per notch: 120 / 8 = 15, then 15 * 5 / 3 = 25. Touchpad pixel
    // deltas are used as they are. The step is subtracted, so a positive delta scrolls up.
    const QPoint before = m_offset;
    const QPoint step =
        event->pixelDelta().isNull() ? event->angleDelta() / 8 * 5 / 3 : event->pixelDelta();
    applyOffset(clamped(m_offset - step));
    if (m_offset == before)
        event->ignore(); // let an outer scroll view take it
    else
        event->accept();
}
