#include "platform/TableView.h"

#include "platform/ImageCache.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVariantAnimation>

namespace {

const QColor kSeparatorColour(0xC8, 0xC7, 0xCC);
const QColor kHighlightColour(0xD9, 0xD9, 0xD9);
constexpr int kDeselectMs = 300;
constexpr int kAccessorySize = 15;
constexpr int kAccessoryMargin = 15;

} // namespace

TableViewCell::TableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier), m_contentView(new QWidget(this))
{
    setAutoFillBackground(true);
    paintBackground(m_background);
}

void TableViewCell::setBackgroundColour(const QColor& colour)
{
    m_background = colour;
    paintBackground(m_selected ? kHighlightColour : colour);
}

void TableViewCell::paintBackground(const QColor& colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
}

void TableViewCell::clearContent()
{
    for (const Borrowed& borrowed : std::as_const(m_borrowed)) {
        if (borrowed.view && borrowed.view->parentWidget() == m_contentView) {
            borrowed.view->hide();
            borrowed.view->setParent(borrowed.owner);
        }
    }
    m_borrowed.clear();
    const QList<QWidget*> children =
        m_contentView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
}

void TableViewCell::borrowSubview(QWidget* view)
{
    m_borrowed.append(Borrowed{view, view->parentWidget()});
    view->setParent(m_contentView);
    view->show();
}

void TableViewCell::setSelected(bool selected, bool animated)
{
    m_selected = selected;
    if (selected || !animated) {
        paintBackground(selected && m_highlight ? kHighlightColour : m_background);
        return;
    }
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(kDeselectMs);
    fade->setStartValue(palette().color(QPalette::Window));
    fade->setEndValue(m_background);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& colour) {
        if (!m_selected)
            paintBackground(colour.value<QColor>());
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void TableViewCell::setAccessoryType(Accessory accessory)
{
    m_accessory = accessory;
    if (accessory == Accessory::None) {
        delete m_accessoryView;
        m_accessoryView = nullptr;
        return;
    }
    if (!m_accessoryView) {
        m_accessoryView = new QLabel(this);
        m_accessoryView->setObjectName(QStringLiteral("disclosureIndicator"));
        // At its drawn size, centred: stretched to the box it would blur and widen.
        m_accessoryView->setPixmap(ImageCache::named(QStringLiteral("arrow_right_gray.png")));
        m_accessoryView->setAlignment(Qt::AlignCenter);
    }
    layoutAccessory();
    m_accessoryView->show();
    m_accessoryView->raise();
}

void TableViewCell::layoutAccessory()
{
    if (m_accessoryView)
        m_accessoryView->setGeometry(width() - kAccessoryMargin - kAccessorySize,
                                     (height() - kAccessorySize) / 2, kAccessorySize,
                                     kAccessorySize);
}

void TableViewCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_contentView->setGeometry(rect());
    layoutAccessory();
}

void TableViewCell::mousePressEvent(QMouseEvent* event)
{
    if (m_highlight)
        paintBackground(kHighlightColour);
    event->accept();
}

void TableViewCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_selected)
        paintBackground(m_background);
    if (rect().contains(event->position().toPoint()))
        emit tapped();
}

TableView::TableView(Style style, QWidget* parent) : ScrollView(parent), m_style(style)
{
    setBackgroundColour(m_style == Style::Grouped ? QColor(0xF2, 0xF2, 0xF2) : QColor(Qt::white));
}

void TableView::resizeEvent(QResizeEvent* event)
{
    ScrollView::resizeEvent(event);
    applyWidth();
}

void TableView::applyWidth()
{
    const int viewWidth = width();
    for (const Placement& placement : std::as_const(m_placements))
        placement.widget->setGeometry(placement.x, placement.y, viewWidth - placement.x,
                                      placement.height);
    setContentSize(QSize(viewWidth, m_contentHeight));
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

void TableView::selectRow(int section, int row)
{
    if (TableViewCell* cell = cellAt(section, row))
        cell->setSelected(true);
}

void TableView::deselectRow(int section, int row, bool animated)
{
    if (TableViewCell* cell = cellAt(section, row))
        cell->setSelected(false, animated);
}

void TableView::reloadData()
{
    // Lay the current cells aside for reuse; drop the old decorations.
    for (const QList<TableViewCell*>& section : std::as_const(m_cells)) {
        for (TableViewCell* cell : section) {
            cell->hide();
            cell->setSelected(false);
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

    QWidget* content = contentView();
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
                selectRow(s, r);
                if (m_dataSource)
                    m_dataSource->didSelectRow(this, s, r);
            });
            rows.append(cell);
            y += height;
            if (m_separators && r + 1 < count) {
                auto* line = new QWidget(content);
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
