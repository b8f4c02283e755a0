#include "platform/FocusChain.h"

#include "platform/ScrollView.h"
#include "platform/TableView.h"

#include <QWidget>

#include <algorithm>

namespace {

// The row a widget lies in when its list is one that Tab stops at.
const TableViewCell* rowOfKeyboardList(const QWidget* widget)
{
    const TableViewCell* row = nullptr;
    for (const QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        if (!row) {
            row = qobject_cast<const TableViewCell*>(outer);
            continue;
        }
        if (const auto* list = qobject_cast<const TableView*>(outer))
            return list->focusPolicy() & Qt::TabFocus ? row : nullptr;
    }
    return nullptr;
}

QPoint clampedInto(const QPoint& point, const QRect& area)
{
    return QPoint(std::clamp(point.x(), area.left(), area.right()),
                  std::clamp(point.y(), area.top(), area.bottom()));
}

} // namespace

namespace FocusChain {

bool isStop(const QWidget* widget)
{
    if (!widget || widget->isWindow() || !widget->isVisible() || !widget->isEnabled() ||
        !(widget->focusPolicy() & Qt::TabFocus))
        return false;
    if (const TableViewCell* row = rowOfKeyboardList(widget); row && !row->isCurrent())
        return false;
    // A list without rows has nothing to stand on.
    if (const auto* list = qobject_cast<const TableView*>(widget); list && !list->hasRows())
        return false;
    QWidget* window = widget->window();
    // The widget's centre, or, where a freely scrolling view would bring it
    // into sight, the nearest point of that view's room.
    QPoint probe = widget->mapTo(window, widget->rect().center());
    const QWidget* holder = widget;
    for (const QWidget* outer = widget->parentWidget(); outer && outer != window;
         outer = outer->parentWidget()) {
        const QRect area(outer->mapTo(window, QPoint()), outer->size());
        const auto* scroll = qobject_cast<const ScrollView*>(outer);
        if (scroll && !scroll->isPagingEnabled()) {
            QRect room = area.marginsRemoved(scroll->contentInset());
            if (room.isEmpty())
                room = area;
            if (!room.contains(probe)) {
                probe = clampedInto(probe, room);
                holder = scroll;
            }
            continue;
        }
        if (!area.contains(probe))
            return false;
    }
    if (!window->rect().contains(probe))
        return false;
    const QWidget* hit = window->childAt(probe);
    return hit && (hit == holder || holder->isAncestorOf(hit));
}

QWidget* next(QWidget* window, QWidget* from, bool forward)
{
    QWidget* start = from && window->isAncestorOf(from) ? from : window;
    // Bounded, should the chain not come back round to its start.
    const qsizetype bound = window->findChildren<QWidget*>().size() + 1;
    QWidget* candidate = start;
    for (qsizetype step = 0; step < bound; ++step) {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == start)
            break;
        if (candidate->window() == window && isStop(candidate))
            return candidate;
    }
    return start != window && isStop(start) ? start : nullptr;
}

void bringIntoView(QWidget* widget)
{
    for (QWidget* outer = widget ? widget->parentWidget() : nullptr; outer;
         outer = outer->parentWidget()) {
        if (auto* scroll = qobject_cast<ScrollView*>(outer); scroll && !scroll->isPagingEnabled())
            scroll->scrollToShow(widget);
    }
}

} // namespace FocusChain
