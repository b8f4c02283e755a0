#pragma once

#include "platform/TextStyle.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class ImageButton;

// A row of equal tabs drawn from one background image, a divider between
// neighbours and a line under the chosen tab that slides to the next choice.
// The bar reports presses; its owner decides what a press does and selects.
class SegmentBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIndicatorMs = 400;

    struct Look {
        QPixmap background;
        TextStyle titleStyle = TextStyle::Row;
        QColor title;
        QColor selectedTitle;
        QColor divider;
        QColor indicator;
    };

    // Tab i spans [i * pitch, (i + 1) * pitch) less the half-point either
    // side of a divider; the bar is height high and the line sits at
    // indicatorTop. The first tab starts selected.
    SegmentBar(const QStringList& titles, qreal pitch, int height, int indicatorTop,
               const Look& look, QWidget* parent);

    int count() const { return int(m_segments.size()); }
    ImageButton* segment(int index) const { return m_segments.value(index); }
    QWidget* indicator() const { return m_indicator; }
    int selectedIndex() const { return m_selected; }

    // Draws the tabs, dividers and line in another look (night mode, say).
    void setLook(const Look& look);

    // Selects tab index and slides the line under it.
    void select(int index);

    // ← and → that reach area (no control inside took them) press the tab
    // beside the chosen one.
    void takeArrowKeys(QWidget* area);

signals:
    void pressed(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect indicatorFrame(int index) const;

    qreal m_pitch;
    int m_indicatorTop;
    QList<ImageButton*> m_segments;
    QList<QWidget*> m_dividers;
    QPointer<QWidget> m_indicator;
    int m_selected = 0;
};
