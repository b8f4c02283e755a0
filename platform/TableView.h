#pragma once

#include "platform/ScrollView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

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
    bool isSelected() const { return m_selected; }
    // Selected rows show the highlight colour; an animated deselection fades it.
    void setSelected(bool selected, bool animated = false);
    void setBackgroundColour(const QColor& colour);
    QColor backgroundColour() const { return m_background; }

    // A grey arrow at the right edge, the sign that a tap opens another screen.
    void setAccessoryType(Accessory accessory);
    Accessory accessoryType() const { return m_accessory; }

signals:
    void tapped();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintBackground(const QColor& colour);
    void layoutAccessory();

    struct Borrowed {
        QPointer<QWidget> view;
        QPointer<QWidget> owner;
    };

    QString m_reuseIdentifier;
    QWidget* m_contentView;
    QLabel* m_accessoryView = nullptr;
    QList<Borrowed> m_borrowed;
    QColor m_background = Qt::white;
    Accessory m_accessory = Accessory::None;
    bool m_highlight = true;
    bool m_selected = false;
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
// single-line separators, cell reuse by identifier and row selection.
class TableView : public ScrollView {
    Q_OBJECT

public:
    enum class Style { Plain, Grouped };

    explicit TableView(Style style, QWidget* parent = nullptr);

    void setDataSource(TableViewDataSource* dataSource) { m_dataSource = dataSource; }
    // A cell laid aside by the last reload with this identifier, or none.
    TableViewCell* dequeueReusableCell(const QString& identifier);
    void reloadData();

    void setSeparatorsVisible(bool visible) { m_separators = visible; }

    TableViewCell* cellAt(int section, int row) const;
    QWidget* contentWidget() const { return contentView(); }

    // Marks a row selected (a tap does this before telling the data source).
    void selectRow(int section, int row);
    void deselectRow(int section, int row, bool animated);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the last layout put each row, header, footer and separator.
    struct Placement {
        QWidget* widget;
        int x;
        int y;
        int height;
    };
    void applyWidth();

    Style m_style;
    TableViewDataSource* m_dataSource = nullptr;
    QHash<QString, QList<TableViewCell*>> m_reusable;
    QList<QList<TableViewCell*>> m_cells;
    QList<QWidget*> m_decorations; // headers, footers, separators of the last layout
    QList<Placement> m_placements;
    int m_contentHeight = 0;
    bool m_separators = true;
};
