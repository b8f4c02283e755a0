#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class QVariantAnimation;

// A phone-style scroll view: a content view of a given size moved by the
// content offset, scrolled by dragging with the left mouse button or by the
// wheel, optionally in whole pages. Offsets are whole points; the content
// inset adds room around the content (the offset at rest is then −inset).
class ScrollView : public QWidget {
    Q_OBJECT

public:
    explicit ScrollView(QWidget* parent = nullptr);

    // Subviews of the scrolled content go here.
    QWidget* contentView() const { return m_content; }

    QSize contentSize() const { return m_contentSize; }
    void setContentSize(const QSize& size);
    QMargins contentInset() const { return m_inset; }
    void setContentInset(const QMargins& inset);

    QPoint contentOffset() const { return m_offset; }
    // Animated offsets take 0.3 s and report every step through didScroll.
    void setContentOffset(const QPoint& offset, bool animated = false);

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool paging) { m_paging = paging; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isDragging() const { return m_dragging; }

    // Scrolls just enough to show the whole of a widget of the content
    // (or as much of its top-left as fits).
    void scrollToShow(const QWidget* descendant);
    // The same for an area of the content, in the content's coordinates.
    void scrollToShow(const QRect& contentArea);
    // Scrolls down by points (up when negative), no further than the content.
    void scrollBy(int points);
    // Whether the content is taller than the view.
    bool scrollsVertically() const { return maximumOffset().y() > minimumOffset().y(); }

    QPoint minimumOffset() const;
    QPoint maximumOffset() const;

    void setBackgroundColour(const QColor& colour);

signals:
    void didScroll(QPoint offset);
    // A drag ended and the view has come to rest (on a page when paging).
    void didEndDecelerating();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class Dragger;
    friend class Dragger;

    QPoint clamped(const QPoint& offset) const;
    void applyOffset(const QPoint& offset);
    void endDrag();
    void stopAnimation();

    QWidget* m_content;
    QSize m_contentSize;
    QMargins m_inset;
    QPoint m_offset;
    bool m_paging = false;
    bool m_scrollEnabled = true;
    bool m_dragging = false;
    QVariantAnimation* m_animation = nullptr;
};
