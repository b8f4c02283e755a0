#include "platform/TableView.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace {

const QColor kSeparatorColour(0xC8, 0xC7, 0xCC);
const QColor kHighlightColour(0xD9, 0xD9, 0xD9);

} // namespace

TableViewCell::TableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier), m_contentView(new QWidget(this))
{
    setAutoFillBackground(true);
    setBackgroundColour(Qt::white);
}

void TableViewCell::setBackgroundColour(const QColor& colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
}

void TableViewCell::clearContent()
{
    const QList<QWidget*> children = m_contentView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        child->hide();
        child->setParent(nullptr);
    }
}

void TableViewCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_contentView->setGeometry(rect());
}

void TableViewCell::mousePressEvent(QMouseEvent* event)
{
    if (m_highlight)
        setBackgroundColour(kHighlightColour);
    event->accept();
}

void TableViewCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_highlight)
        setBackgroundColour(Qt::white);
    if (rect().contains(event->position().toPoint()))
        emit tapped();
}

TableView::TableView(Style style, QWidget* parent) : QScrollArea(parent), m_style(style)
{
    setFrameShape(QFrame::NoFrame);
    // Phone tables scroll by dragging or the wheel and show no bar.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(new QWidget);
    widget()->setAutoFillBackground(false);
    setWidgetResizable(false);
    setBackgroundColour(m_style == Style::Grouped ? QColor(0xF2, 0xF2, 0xF2) : QColor(Qt::white));
}

void TableView::setBackgroundColour(const QColor& colour)
{
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, colour);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
}

void TableView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
}

void TableView::wheelEvent(QWheelEvent* event)
{
    if (m_scrollEnabled)
        QScrollArea::wheelEvent(event);
    else
        event->ignore();
}

void TableView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    applyWidth();
}

void TableView::applyWidth()
{
    const int width = viewport()->width();
    for (const Placement& placement : std::as_const(m_placements))
        placement.widget->setGeometry(placement.x, placement.y, width - placement.x, placement.height);
    widget()->resize(width, m_contentHeight);
}

TableViewCell* TableView::dequeueReusableCell(const QString& identifier)
{
    QList<TableViewCell*>& pool = m_reusable[identifier];
    return pool.isEmpty() ? nullptr : pool.takeLast();
}

TableViewCell* TableView::cellAt(int section, int row) const
{
    if (section < 0 || section >= m_cells.size() || row < 0 || row >= m_cells[section].size())
        return nullptr;
    return m_cells[section][row];
}

void TableView::reloadData()
{
    // Lay the current cells aside for reuse; drop the old decorations.
    for (const QList<TableViewCell*>& section : std::as_const(m_cells)) {
        for (TableViewCell* cell : section) {
            cell->hide();
            disconnect(cell, &TableViewCell::tapped, this, nullptr);
            m_reusable[cell->reuseIdentifier()].append(cell);
        }
    }
    m_cells.clear();
    qDeleteAll(m_decorations);
    m_decorations.clear();
    m_placements.clear();
    if (!m_dataSource)
        return;

    QWidget* content = widget();
    int y = 0;
    const auto place = [&](QWidget* widget, int x, int top, int height) {
        widget->setParent(content);
        widget->show();
        m_placements.append({widget, x, top, height});
    };
    const auto decorate = [&](QWidget* decoration, int x, int top, int height) {
        if (!decoration)
            return;
        place(decoration, x, top, height);
        m_decorations.append(decoration);
    };

    const int sections = m_dataSource->numberOfSections(this);
    for (int s = 0; s < sections; ++s) {
        const int headerHeight = qRound(m_dataSource->heightForHeader(this, s));
        decorate(m_dataSource->viewForHeader(this, s), 0, y, headerHeight);
        y += headerHeight;

        QList<TableViewCell*> rows;
        const int count = m_dataSource->numberOfRows(this, s);
        for (int r = 0; r < count; ++r) {
            TableViewCell* cell = m_dataSource->cellForRow(this, s, r);
            const int height = m_dataSource->heightForRow(this, s, r);
            place(cell, 0, y, height);
            connect(cell, &TableViewCell::tapped, this, [this, s, r] {
                if (m_dataSource)
                    m_dataSource->didSelectRow(this, s, r);
            });
            rows.append(cell);
            y += height;
            if (m_separators && r + 1 < count) {
                auto* line = new QWidget;
                line->setAutoFillBackground(true);
                QPalette palette = line->palette();
                palette.setColor(QPalette::Window, kSeparatorColour);
                line->setPalette(palette);
                decorate(line, 15, y - 1, 1);
            }
        }
        m_cells.append(rows);

        const int footerHeight = qRound(m_dataSource->heightForFooter(this, s));
        decorate(m_dataSource->viewForFooter(this, s), 0, y, footerHeight);
        y += footerHeight;
    }
    m_contentHeight = y;
    applyWidth();
}
