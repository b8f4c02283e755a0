// The keyboard half of TableView: the current row, its focus ring, and the
// keys of the list and of the controls in its rows.
#include "platform/TableView.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>

void TableView::keyPressEvent(QKeyEvent* event)
{
    // Keys a header's or a row's own control left are not the list's.
    if (!hasFocus()) {
        ScrollView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up: moveCurrent(-1); break;
    case Qt::Key_Down: moveCurrent(1); break;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!m_rows.isEmpty())
            standOn(event->key() == Qt::Key_Home ? 0 : int(m_rows.size()) - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (indexOf(m_current) >= 0)
            openRow(m_current.first, m_current.second);
        break;
    default: ScrollView::keyPressEvent(event); return;
    }
    event->accept();
}

void TableView::moveCurrent(int step)
{
    if (m_rows.isEmpty())
        return;
    const int at = indexOf(m_current);
    const int last = int(m_rows.size()) - 1;
    standOn(at < 0 ? (step > 0 ? 0 : last) : qBound(0, at + step, last));
}

void TableView::standOn(int index)
{
    const int section = m_rows.at(index).section;
    const int row = m_rows.at(index).row;
    scrollToRow(section, row);
    makeCurrent({section, row});
    // The row left behind gives up its cell once out of sight.
    prepareRowsInSight();
    TableViewCell* cell = cellAt(section, row);
    // A screen reader follows the current row as it would a list's focus.
    if (QAccessible::isActive()) {
        QAccessibleEvent focus(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void TableView::makeCurrent(QPair<int, int> row)
{
    if (row == m_current)
        return;
    if (TableViewCell* old = cellAt(m_current.first, m_current.second))
        old->setCurrent(false);
    m_current = row;
    if (TableViewCell* cell = cellAt(row.first, row.second))
        cell->setCurrent(true);
    FocusRing::refresh(this);
}

QWidget* TableView::focusRingWidget() const
{
    return cellAt(m_current.first, m_current.second);
}

// Tab stands on the first row of a list no key has moved in yet.
void TableView::focusInEvent(QFocusEvent* event)
{
    ScrollView::focusInEvent(event);
    const bool byTab =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (byTab && indexOf(m_current) < 0)
        moveCurrent(1);
}

void TableView::followFocus(QWidget* old, QWidget* now)
{
    if (old && old != this && isAncestorOf(old))
        old->removeEventFilter(this);
    if (!now || now == this || !isAncestorOf(now) || !(focusPolicy() & Qt::TabFocus))
        return;
    for (int index : std::as_const(m_madeRows)) {
        const RowSlot& slot = m_rows.at(index);
        if (slot.cell->isAncestorOf(now)) {
            makeCurrent({slot.section, slot.row});
            now->installEventFilter(this);
            return;
        }
    }
}

// Up and Down on a row's control move on to the next row, as on the list.
bool TableView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched != this) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            setFocus(Qt::OtherFocusReason);
            moveCurrent(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return ScrollView::eventFilter(watched, event);
}
