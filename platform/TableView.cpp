#include "platform/TableView.h"

#include "platform/AccessibleControls.h"
#include "platform/Appearance.h"
#include "platform/Background.h"
#include "platform/ImageCache.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int kDeselectMs = 300;
constexpr int kAccessorySize = 15;
constexpr int kAccessoryMargin = 15;

// A row's selection, as a screen reader hears of it.
void reportSelection(QWidget* row)
{
    if (!QAccessible::isActive())
        return; // nobody listens: no interface is made for the row
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(row, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

TableViewCell::TableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier), m_contentView(new QWidget(this))
{
    AccessibleControls::install();
    setAutoFillBackground(true);
    paintBackground(backgroundColour());
}

void TableViewCell::setBackgroundColour(const QColor& colour)
{
    m_background = colour;
    paintBackground(m_selected ? Appearance::current().cellHeld : colour);
}

QColor TableViewCell::backgroundColour() const
{
    return m_background.isValid() ? m_background : Appearance::current().cell;
}

QColor TableViewCell::restingColour() const
{
    return m_current || (m_selected && m_highlight) ? Appearance::current().cellHeld
                                                    : backgroundColour();
}

void TableViewCell::repaintBackground()
{
    paintBackground(restingColour());
}

void TableViewCell::setCurrent(bool current)
{
    m_current = current;
    paintBackground(restingColour());
    reportSelection(this);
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
    reportSelection(this);
    if (selected || !animated || m_current) {
        paintBackground(restingColour());
        return;
    }
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(kDeselectMs);
    fade->setStartValue(palette().color(QPalette::Window));
    fade->setEndValue(backgroundColour());
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& colour) {
        if (!m_selected && !m_current)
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
        paintBackground(Appearance::current().cellHeld);
    event->accept();
}

void TableViewCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_selected)
        paintBackground(restingColour());
    if (rect().contains(event->position().toPoint()))
        emit tapped();
}

TableView::TableView(Style style, QWidget* parent) : ScrollView(parent), m_style(style)
{
    AccessibleControls::install();
    // The list takes the keyboard when clicked (so no button keeps it), by
    // Tab, or when its screen hands it over.
    setFocusPolicy(Qt::StrongFocus);
    connect(qApp, &QApplication::focusChanged, this, &TableView::followFocus);
    applyAppearance();
    connect(&AppearanceNotifier::instance(), &AppearanceNotifier::changed, this,
            &TableView::applyAppearance);
}

// QWidget's destructor gives up the focus, and the focus change would reach
// followFocus on a list already taken apart: it stops listening first.
TableView::~TableView()
{
    disconnect(qApp, &QApplication::focusChanged, this, &TableView::followFocus);
}

void TableView::applyAppearance()
{
    // A page a screen coloured itself keeps its colour.
    if (!m_styleColour.isValid() || palette().color(QPalette::Window) == m_styleColour) {
        const Appearance& look = Appearance::current();
        m_styleColour = m_style == Style::Grouped ? look.groupedTable : look.plainTable;
        setBackgroundColour(m_styleColour);
    }
    for (const QList<TableViewCell*>& section : std::as_const(m_cells)) {
        for (TableViewCell* cell : section)
            cell->repaintBackground();
    }
    for (const QList<TableViewCell*>& pool : std::as_const(m_reusable)) {
        for (TableViewCell* cell : pool)
            cell->repaintBackground();
    }
    for (QWidget* separator : findChildren<QWidget*>(QStringLiteral("rowSeparator")))
        Background::fill(separator, Appearance::current().separator);
}

void TableView::openRow(int section, int row)
{
    selectRow(section, row);
    if (m_dataSource)
        m_dataSource->didSelectRow(this, section, row);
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

bool TableView::hasRows() const
{
    return std::any_of(m_cells.cbegin(), m_cells.cend(),
                       [](const QList<TableViewCell*>& section) { return !section.isEmpty(); });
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
    // A control of a row (a switch, a field) keeps the keys through the rebuild.
    QPointer<QWidget> focused = QApplication::focusWidget();
    if (focused && !contentView()->isAncestorOf(focused))
        focused = nullptr;
    // Lay the current cells aside for reuse; drop the old decorations.
    for (const QList<TableViewCell*>& section : std::as_const(m_cells)) {
        for (TableViewCell* cell : section) {
            cell->hide();
            cell->setSelected(false);
            cell->setCurrent(false);
            disconnect(cell, &TableViewCell::tapped, this, nullptr);
            m_reusable[cell->reuseIdentifier()].append(cell);
        }
    }
    m_cells.clear();
    const QPair<int, int> current = m_current;
    m_current = {-1, -1};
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
            connect(cell, &TableViewCell::tapped, this, [this, s, r] { openRow(s, r); });
            rows.append(cell);
            y += height;
            if (m_separators && r + 1 < count) {
                auto* line = new QWidget(content);
                line->setObjectName(QStringLiteral("rowSeparator"));
                Background::fill(line, Appearance::current().separator);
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
    // The keys stay on the same place when the list is built again.
    if (TableViewCell* cell = cellAt(current.first, current.second)) {
        m_current = current;
        cell->setCurrent(true);
    }
    if (focused && focused->isVisible() && contentView()->isAncestorOf(focused))
        focused->setFocus(Qt::OtherFocusReason);
    FocusRing::refresh(this);
}
