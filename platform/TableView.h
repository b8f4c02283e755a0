#pragma once

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QString>

class TableView;

// One row. Screens put their subviews into contentView().
class TableViewCell : public QWidget {
    Q_OBJECT

public:
    explicit TableViewCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    QWidget* contentView() const { return m_contentView; }
    // Removes every subview of the content view (rows are emptied before refilling).
    void clearContent();
    void setSelectionHighlight(bool highlight) { m_highlight = highlight; }
    void setBackgroundColour(const QColor& colour);

signals:
    void tapped();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_reuseIdentifier;
    QWidget* m_contentView;
    bool m_highlight = true;
};

// What a table asks of its screen. Sizes are in points.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView*) { return 1; }
    virtual int numberOfRows(TableView* table, int section) = 0;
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
// single-line separators and cell reuse by identifier.
class TableView : public QScrollArea {
    Q_OBJECT

public:
    enum class Style { Plain, Grouped };

    explicit TableView(Style style, QWidget* parent = nullptr);

    void setDataSource(TableViewDataSource* dataSource) { m_dataSource = dataSource; }
    // A cell laid aside by the last reload with this identifier, or none.
    TableViewCell* dequeueReusableCell(const QString& identifier);
    void reloadData();

    void setBackgroundColour(const QColor& colour);
    void setScrollEnabled(bool enabled);
    void setSeparatorsVisible(bool visible) { m_separators = visible; }

    TableViewCell* cellAt(int section, int row) const;
    QWidget* contentWidget() const { return widget(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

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
    bool m_scrollEnabled = true;
};
