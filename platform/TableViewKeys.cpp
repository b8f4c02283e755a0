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
        if (const QList<QPair<int, int>> rows = rowsInOrder(); !rows.isEmpty())
            standOn(event->key() == Qt::Key_Home ? rows.first() : rows.last());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (cellAt(m_current.first, m_current.second))
            openRow(m_current.first, m_current.second);
        break;
    default: ScrollView::keyPressEvent(event); return;
    }
    event->accept();
}

QList<QPair<int, int>> TableView::rowsInOrder() const
{
    QList<QPair<int, int>> rows;
    for (int s = 0; s < m_cells.size(); ++s) {
        for (int r = 0; r < m_cells[s].size(); ++r)
            rows.append({s, r});
    }
    return rows;
}

void TableView::moveCurrent(int step)
{
    const QList<QPair<int, int>> rows = rowsInOrder();
    if (rows.isEmpty())
        return;
    const qsizetype at = rows.indexOf(m_current);
    const qsizetype next = at < 0 ? (step > 0 ? 0 : rows.size() - 1)
                                  : qBound<qsizetype>(0, at + step, rows.size() - 1);
    standOn(rows.at(next));
}

void TableView::standOn(QPair<int, int> row)
{
    makeCurrent(row);
    TableViewCell* cell = cellAt(row.first, row.second);
    // A screen reader follows the current row as it would a list's focus.
    if (QAccessible::isActive()) {
        QAccessibleEvent focus(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
    scrollToShow(cell);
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
    if (byTab && !cellAt(m_current.first, m_current.second))
        moveCurrent(1);
}

void TableView::followFocus(QWidget* old, QWidget* now)
{
    if (old && old != this && isAncestorOf(old))
        old->removeEventFilter(this);
    if (!now || now == this || !isAncestorOf(now) || !(focusPolicy() & Qt::TabFocus))
        return;
    for (int s = 0; s < m_cells.size(); ++s) {
        for (int r = 0; r < m_cells[s].size(); ++r) {
            if (m_cells[s][r]->isAncestorOf(now)) {
                makeCurrent({s, r});
                now->installEventFilter(this);
                return;
            }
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
