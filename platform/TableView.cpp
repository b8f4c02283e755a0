/*
 * Lays out a table on a ScrollView. reloadData asks the data source for each section's header, row
 * and footer heights, records each row's top and height in order, and makes cells only for rows
 * near the sight. Scrolling and resizing call prepareRowsInSight, which lays cells that left the
 * band aside, with their separators, into pools keyed by reuse identifier; dequeueReusableCell
 * hands them out again. It also asks the data source for cells of rows that entered the band. The
 * current row and the row holding the keyboard stay made wherever they lie. A cell's tap selects
 * its row and tells the data source.
 */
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
constexpr int kSeparatorInset = 15;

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
    // While the cell is selected it keeps the held colour; the new colour shows once it is
    // deselected.
    paintBackground(m_selected ? Appearance::current().cellHeld : colour);
}

QColor TableViewCell::backgroundColour() const
{
    return m_background.isValid() ? m_background : Appearance::current().cell;
}

QColor TableViewCell::restingColour() const
{
    // A current row, or a selected row with highlighting on, rests in the held colour; otherwise
    // the cell's own colour or the appearance's default.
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
    // Borrowed views still in the content view go back to their earlier parents first, or the
    // deletion below would take them too; a view already moved elsewhere is left alone.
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
    // The earlier parent is recorded so clearContent can hand the view back.
    m_borrowed.append(Borrowed{view, view->parentWidget()});
    view->setParent(m_contentView);
    view->show();
}

void TableViewCell::setSelected(bool selected, bool animated)
{
    m_selected = selected;
    reportSelection(this);
    // Selecting, deselecting without animation, or deselecting the current row repaints at once;
    // only an animated deselection fades.
    if (selected || !animated || m_current) {
        paintBackground(restingColour());
        return;
    }
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(kDeselectMs);
    fade->setStartValue(palette().color(QPalette::Window));
    fade->setEndValue(backgroundColour());
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& colour) {
        // Each step checks the state again, so reselecting the row or making it current during the
        // 300 ms fade keeps the held colour.
        if (!m_selected && !m_current)
            paintBackground(colour.value<QColor>());
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void TableViewCell::setAccessoryType(Accessory accessory)
{
    m_accessory = accessory;
    if (accessory == Accessory::None) {
        // Choosing no accessory deletes the view; another type later makes a new one.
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
    // On a 44-point row the 15-point arrow sits at y = (44 − 15) / 2 = 14, with its right edge 15
    // points in from the cell's.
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
    // Accepting the press stops it at the cell, so the release comes back here.
    event->accept();
}

void TableViewCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_selected)
        paintBackground(restingColour());
    // A press dragged off the cell before release is not a tap.
    if (rect().contains(event->position().toPoint()))
        emit tapped();
}

TableView::TableView(Style style, QWidget* parent) : ScrollView(parent), m_style(style)
{
    AccessibleControls::install();
    // The list takes the keyboard when clicked (so no button keeps it), by
    // Tab, or when its screen hands it over.
    setFocusPolicy(Qt::StrongFocus);
    // Focus changes go to followFocus, and each scroll prepares the rows newly in sight.
    connect(qApp, &QApplication::focusChanged, this, &TableView::followFocus);
    connect(this, &ScrollView::didScroll, this, &TableView::prepareRowsInSight);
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
        // m_styleColour holds the style's last colour; a background still equal to it follows the
        // new appearance.
        const Appearance& look = Appearance::current();
        m_styleColour = m_style == Style::Grouped ? look.groupedTable : look.plainTable;
        setBackgroundColour(m_styleColour);
    }
    // Made and pooled cells both repaint, so a pooled cell comes back in the new appearance.
    for (int index : std::as_const(m_madeRows))
        m_rows[index].cell->repaintBackground();
    for (const QList<TableViewCell*>& pool : std::as_const(m_reusable)) {
        for (TableViewCell* cell : pool)
            cell->repaintBackground();
    }
    for (QWidget* separator : findChildren<QWidget*>(QStringLiteral("rowSeparator")))
        Background::fill(separator, Appearance::current().separator);
}

void TableView::openRow(int section, int row)
{
    // The row is marked selected before the data source is told of it.
    selectRow(section, row);
    if (m_dataSource)
        m_dataSource->didSelectRow(this, section, row);
}

void TableView::resizeEvent(QResizeEvent* event)
{
    ScrollView::resizeEvent(event);
    // Widths follow the view after ScrollView has reclamped the offset; then rows newly in sight
    // are made.
    applyWidth();
    prepareRowsInSight();
}

void TableView::applyWidth()
{
    const int viewWidth = width();
    for (const Decoration& decoration : std::as_const(m_decorations))
        decoration.widget->setGeometry(0, decoration.y, viewWidth, decoration.height);
    for (int index : std::as_const(m_madeRows))
        placeRow(m_rows.at(index));
    setContentSize(QSize(viewWidth, m_contentHeight));
}

void TableView::placeRow(const RowSlot& slot)
{
    const int viewWidth = width();
    slot.cell->setGeometry(0, slot.top, viewWidth, slot.height);
    if (slot.separator)
        slot.separator->setGeometry(kSeparatorInset, slot.top + slot.height - 1,
                                    viewWidth - kSeparatorInset, 1);
}

TableViewCell* TableView::dequeueReusableCell(const QString& identifier)
{
    // An unknown identifier gets an empty pool, so the call returns null; the most recently
    // laid-aside cell comes back first.
    QList<TableViewCell*>& pool = m_reusable[identifier];
    return pool.isEmpty() ? nullptr : pool.takeLast();
}

int TableView::indexOf(QPair<int, int> row) const
{
    const auto [section, rowInSection] = row;
    if (section < 0 || section >= m_sectionStarts.size() || rowInSection < 0)
        return -1;
    // With section starts [0, 3, 3] and five rows, (1, 0) would be index 3, but section 1 ends at
    // 3, so the result is −1; (2, 1) is index 4.
    const int index = m_sectionStarts[section] + rowInSection;
    const int end =
        section + 1 < m_sectionStarts.size() ? m_sectionStarts[section + 1] : int(m_rows.size());
    return index < end ? index : -1;
}

TableViewCell* TableView::cellAt(int section, int row) const
{
    const int index = indexOf({section, row});
    return index < 0 ? nullptr : m_rows[index].cell;
}

void TableView::scrollToRow(int section, int row)
{
    const int index = indexOf({section, row});
    if (index < 0)
        return;
    scrollToShow(QRect(0, m_rows[index].top, width(), m_rows[index].height));
    prepareRowsInSight(); // when the row was in sight already, before the list was shown
}

QList<TableViewCell*> TableView::preparedCells() const
{
    QList<int> made = m_madeRows;
    // m_madeRows is in the order cells were made; sorting gives the cells in row order.
    std::sort(made.begin(), made.end());
    QList<TableViewCell*> cells;
    for (int index : std::as_const(made))
        cells.append(m_rows[index].cell);
    return cells;
}

bool TableView::hasRows() const
{
    return !m_rows.isEmpty();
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
    while (!m_madeRows.isEmpty())
        layAside(m_madeRows.last());
    m_rows.clear();
    m_sectionStarts.clear();
    const QPair<int, int> current = m_current;
    // Until the new rows are in place, m_current stays (−1, −1). This keeps indexOf from pointing
    // into the emptied m_rows once m_sectionStarts holds the new starts.
    m_current = {-1, -1};
    for (const Decoration& decoration : std::as_const(m_decorations))
        delete decoration.widget;
    m_decorations.clear();
    m_contentHeight = 0;
    if (!m_dataSource) {
        applyWidth();
        return;
    }

    // Every row's place is known first; cells come as rows near the sight.
    struct SectionEdges {
        int headerTop;
        int headerHeight;
        int footerTop;
        int footerHeight;
    };
    QList<SectionEdges> edges;
    QList<RowSlot> rows;
    int y = 0;
    const int sections = m_dataSource->numberOfSections(this);
    for (int s = 0; s < sections; ++s) {
        const int headerTop = y;
        const int headerHeight = qRound(m_dataSource->heightForHeader(this, s));
        y += headerHeight;
        // Each section's first row index, which indexOf uses to turn (section, row) into a
        // position in m_rows.
        m_sectionStarts.append(int(rows.size()));
        const int count = m_dataSource->numberOfRows(this, s);
        for (int r = 0; r < count; ++r) {
            const int height = m_dataSource->heightForRow(this, s, r);
            rows.append({s, r, y, height});
            y += height;
        }
        const int footerHeight = qRound(m_dataSource->heightForFooter(this, s));
        // A header of 30, two rows of 44 and a footer of 10 put the rows at 30 and 74, the footer
        // at 118 and the next section at 128.
        edges.append({headerTop, headerHeight, y, footerHeight});
        y += footerHeight;
    }
    m_contentHeight = y;
    // The offset settles within the new content before any row is made.
    setContentSize(QSize(width(), m_contentHeight));
    // m_rows is still empty while setContentSize runs, so any didScroll it emits makes no cells.
    m_rows = std::move(rows);
    // The keys stay on the same place when the list is built again.
    if (indexOf(current) >= 0)
        m_current = current;

    // Headers, the rows in sight and footers are made in the order they lie
    // in, which is the order Tab takes through them.
    const auto decorate = [this](QWidget* decoration, int top, int height) {
        if (!decoration)
            return;
        decoration->setParent(contentView());
        decoration->setGeometry(0, top, width(), height);
        decoration->show();
        // Decorations are remembered so applyWidth can stretch them and the next reload can delete
        // them.
        m_decorations.append({decoration, top, height});
    };
    const auto [firstInSight, endOfSight] = rowsNearSight();
    for (int s = 0; s < sections; ++s) {
        const SectionEdges& edge = edges.at(s);
        decorate(m_dataSource->viewForHeader(this, s), edge.headerTop, edge.headerHeight);
        const int sectionEnd = s + 1 < sections ? m_sectionStarts[s + 1] : int(m_rows.size());
        // Only this section's rows inside the band get cells here, between its header and footer.
        for (int index = std::max(firstInSight, m_sectionStarts[s]);
             index < std::min(endOfSight, sectionEnd); ++index)
            makeCell(index);
        decorate(m_dataSource->viewForFooter(this, s), edge.footerTop, edge.footerHeight);
    }
    prepareRowsInSight(); // the current row's cell, wherever it lies
    // The widget that had the keys gets them back only if it survived the rebuild, is shown and
    // still lies in the content.
    if (focused && focused->isVisible() && contentView()->isAncestorOf(focused))
        focused->setFocus(Qt::OtherFocusReason);
    FocusRing::refresh(this);
}

int TableView::focusedIndex() const
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !contentView()->isAncestorOf(focused))
        return -1;
    // Only made rows can hold the focus, so the search goes through them alone.
    for (int index : m_madeRows) {
        if (m_rows[index].cell->isAncestorOf(focused))
            return index;
    }
    return -1;
}

std::pair<int, int> TableView::rowsNearSight() const
{
    // The rows that meet the band from a margin above the sight to a margin below it.
    const int bandTop = contentOffset().y() - kPreparedMargin;
    const int bandBottom = contentOffset().y() + height() + kPreparedMargin;
    // Both searches rely on rows being stored top to bottom, as reloadData builds them. A row
    // ending exactly at the band's top is left out, and so is one starting exactly at its bottom.
    const auto first =
        std::partition_point(m_rows.cbegin(), m_rows.cend(), [&](const RowSlot& slot) {
            return slot.top + slot.height <= bandTop;
        });
    const auto end = std::partition_point(
        first, m_rows.cend(), [&](const RowSlot& slot) { return slot.top < bandBottom; });
    return {int(first - m_rows.cbegin()), int(end - m_rows.cbegin())};
}

void TableView::prepareRowsInSight()
{
    // Named, not bound: a lambda below reads them.
    const std::pair<int, int> nearSight = rowsNearSight();
    const int firstIndex = nearSight.first;
    const int endIndex = nearSight.second;
    const int currentIndex = indexOf(m_current);
    const int keyboardIndex = focusedIndex();
    const auto wanted = [&](int index) {
        return (index >= firstIndex && index < endIndex) || index == currentIndex ||
               index == keyboardIndex;
    };
    // The loop runs backwards because layAside removes the entry from m_madeRows.
    for (int i = int(m_madeRows.size()) - 1; i >= 0; --i) {
        if (!wanted(m_madeRows[i]))
            layAside(m_madeRows[i]);
    }
    if (!m_dataSource)
        return;
    for (int index = firstIndex; index < endIndex; ++index) {
        if (!m_rows[index].cell)
            makeCell(index);
    }
    // The current row and the row with the keys are made even out of sight, so they keep their
    // state and the keyboard.
    for (int index : {currentIndex, keyboardIndex}) {
        if (index >= 0 && !m_rows[index].cell)
            makeCell(index);
    }
}

void TableView::makeCell(int index)
{
    const int section = m_rows[index].section;
    const int row = m_rows[index].row;
    TableViewCell* made = m_dataSource->cellForRow(this, section, row);
    RowSlot& slot = m_rows[index];
    slot.cell = made;
    if (made->parentWidget() != contentView())
        made->setParent(contentView());
    // The tap carries this row's section and row. layAside disconnects it before the cell is
    // pooled, so a reused cell never opens its old row.
    connect(made, &TableViewCell::tapped, this, [this, section, row] { openRow(section, row); });
    // The last row of a section gets no separator.
    const bool lastOfSection = index + 1 == m_rows.size() || m_rows[index + 1].section != section;
    if (m_separators && !lastOfSection) {
        if (m_spareSeparators.isEmpty()) {
            slot.separator = new QWidget(contentView());
            slot.separator->setObjectName(QStringLiteral("rowSeparator"));
            Background::fill(slot.separator, Appearance::current().separator);
        } else {
            slot.separator = m_spareSeparators.takeLast();
        }
    }
    placeRow(slot);
    made->show();
    if (slot.separator) {
        slot.separator->show();
        slot.separator->raise(); // over the row it ends
    }
    if (m_current == qMakePair(section, row))
        made->setCurrent(true);
    m_madeRows.append(index);
}

void TableView::layAside(int index)
{
    RowSlot& slot = m_rows[index];
    TableViewCell* cell = slot.cell;
    cell->hide();
    // A pooled cell loses its selection and current state before prepareForReuse.
    cell->setSelected(false);
    cell->setCurrent(false);
    disconnect(cell, &TableViewCell::tapped, this, nullptr);
    cell->prepareForReuse();
    m_reusable[cell->reuseIdentifier()].append(cell);
    slot.cell = nullptr;
    if (slot.separator) {
        slot.separator->hide();
        m_spareSeparators.append(slot.separator);
        slot.separator = nullptr;
    }
    m_madeRows.removeOne(index);
}
