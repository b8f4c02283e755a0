#pragma once

#include "platform/FocusRing.h"
#include "platform/ScrollView.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <utility>

class QLabel;
class TableView;

// One row. Screens put their subviews into contentView().
class TableViewCell : public QWidget {
    Q_OBJECT

public:
    enum class Accessory { None, DisclosureIndicator };

    explicit TableViewCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    QWidget* contentView() const { return m_contentView; }
    // Empties the row before it is refilled: the row's own subviews are
    // deleted, borrowed ones go back to the widget they came from.
    void clearContent();
    // Shows a view a screen keeps for longer than a row (a text field, say).
    void borrowSubview(QWidget* view);

    void setSelectionHighlight(bool highlight) { m_highlight = highlight; }
    // The row the arrow keys stand on; shown in the held colour even where a
    // tap shows no highlight.
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    bool isSelected() const { return m_selected; }
    // Selected rows show the highlight colour; an animated deselection fades it.
    void setSelected(bool selected, bool animated = false);
    // A row that sets no colour of its own follows the appearance.
    void setBackgroundColour(const QColor& colour);
    QColor backgroundColour() const;
    // Paints the row again after the appearance changed.
    void repaintBackground();

    // A grey arrow at the right edge, the sign that a tap opens another screen.
    void setAccessoryType(Accessory accessory);
    Accessory accessoryType() const { return m_accessory; }

    // The table laid the row aside for reuse: a cell that follows something
    // of its row (a download's progress) stops here.
    virtual void prepareForReuse() {}

signals:
    void tapped();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintBackground(const QColor& colour);
    // What the row shows at rest: held while current or selected, else its background.
    QColor restingColour() const;
    void layoutAccessory();

    struct Borrowed {
        QPointer<QWidget> view;
        QPointer<QWidget> owner;
    };

    QString m_reuseIdentifier;
    QWidget* m_contentView;
    QLabel* m_accessoryView = nullptr;
    QList<Borrowed> m_borrowed;
    QColor m_background; // invalid: the appearance's row colour
    Accessory m_accessory = Accessory::None;
    bool m_highlight = true;
    bool m_selected = false;
    bool m_current = false;
};

// What a table asks of its screen. Sizes are in points.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView*) { return 1; }
    virtual int numberOfRows(TableView* table, int section) = 0;
    // The table takes ownership of returned cells.
    virtual TableViewCell* cellForRow(TableView* table, int section, int row) = 0;
    virtual int heightForRow(TableView*, int, int) { return 44; }
    virtual qreal heightForHeader(TableView*, int) { return 0; }
    virtual qreal heightForFooter(TableView*, int) { return 0; }
    // The table takes ownership of returned views.
    virtual QWidget* viewForHeader(TableView*, int) { return nullptr; }
    virtual QWidget* viewForFooter(TableView*, int) { return nullptr; }
    virtual void didSelectRow(TableView*, int, int) {}
};

// A vertically scrolling list of sections of rows, with headers, footers,
// single-line separators, cell reuse by identifier and row selection. Only
// the rows in sight, and those within kPreparedMargin of its edges, have
// cells: rows scrolled away are laid aside for dequeueReusableCell, and the
// data source is asked again as rows scroll in. The current row and the row
// holding the keyboard keep their cells wherever they are. With
// the keyboard, Up and Down (Home and End) move a current row and Enter or
// Return opens it as a tap would. The list is one stop of Tab, which stands on its first
// row; the focus ring goes around the current row. The controls of a row (a
// row's own button) are reached by Tab from the current row, and Up or Down
// there moves on to the next row. A form whose rows only hold fields takes
// no focus itself (setFocusPolicy(Qt::NoFocus)).
class TableView : public ScrollView, public FocusRingTarget {
    Q_OBJECT

public:
    enum class Style { Plain, Grouped };
    // How far beyond the top and bottom edges rows get their cells, in points.
    static constexpr int kPreparedMargin = 100;

    explicit TableView(Style style, QWidget* parent = nullptr);
    ~TableView() override;

    void setDataSource(TableViewDataSource* dataSource) { m_dataSource = dataSource; }
    // A cell laid aside (by a reload or by scrolling) with this identifier, or none.
    TableViewCell* dequeueReusableCell(const QString& identifier);
    void reloadData();

    void setSeparatorsVisible(bool visible) { m_separators = visible; }

    // The row's cell while it has one (it is in or near sight, or current);
    // none otherwise.
    TableViewCell* cellAt(int section, int row) const;
    // Scrolls just enough to show the row, which has its cell then.
    void scrollToRow(int section, int row);
    // The cells the rows have now (those in or near sight, the current row's), top to bottom.
    QList<TableViewCell*> preparedCells() const;
    bool hasRows() const;
    QWidget* contentWidget() const { return contentView(); }

    // Marks a row selected (a tap does this before telling the data source).
    void selectRow(int section, int row);
    void deselectRow(int section, int row, bool animated);

    // The row the arrow keys stand on: {-1, -1} before the first key.
    QPair<int, int> currentRow() const { return m_current; }

    QWidget* focusRingWidget() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A row of the last reload: where it lies and, while it has them, its
    // cell and the separator under it.
    struct RowSlot {
        int section;
        int row;
        int top;
        int height;
        TableViewCell* cell = nullptr;
        QWidget* separator = nullptr;
    };
    // A header or footer, made with every reload.
    struct Decoration {
        QWidget* widget;
        int y;
        int height;
    };
    void applyWidth();
    void applyAppearance();
    // Gives cells to the rows in or near sight (and to the current row and
    // the row with the keyboard) and lays the others aside.
    void prepareRowsInSight();
    // The first row and the end of the rows within kPreparedMargin of the sight.
    std::pair<int, int> rowsNearSight() const;
    void makeCell(int index);
    void layAside(int index);
    void placeRow(const RowSlot& slot);
    // The row's place in m_rows, or -1.
    int indexOf(QPair<int, int> row) const;
    // The row holding the keyboard, or -1.
    int focusedIndex() const;
    // Moves the current row by step rows across sections, scrolling it into sight.
    void moveCurrent(int step);
    // Makes the row at index current, tells a screen reader and scrolls it into sight.
    void standOn(int index);
    void makeCurrent(QPair<int, int> row);
    // A control inside a row took the keys: its row becomes the current one.
    void followFocus(QWidget* old, QWidget* now);
    void openRow(int section, int row);
    QColor m_styleColour; // the page colour last taken from the appearance

    Style m_style;
    TableViewDataSource* m_dataSource = nullptr;
    QHash<QString, QList<TableViewCell*>> m_reusable;
    QList<RowSlot> m_rows;             // every row, top to bottom
    QList<int> m_sectionStarts;        // the index in m_rows of each section's first row
    QList<int> m_madeRows;             // the indexes of the rows that have cells
    QList<QWidget*> m_spareSeparators; // separators of rows laid aside
    QList<Decoration> m_decorations;
    QPair<int, int> m_current{-1, -1};
    int m_contentHeight = 0;
    bool m_separators = true;
};
