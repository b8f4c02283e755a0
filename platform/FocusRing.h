#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// A control that shows its focus on a part of itself (a list's current row,
// an alert's chosen button) rather than around its whole frame.
class FocusRingTarget {
public:
    // The part the ring goes around; none while no part is chosen.
    virtual QWidget* focusRingWidget() const = 0;

protected:
    ~FocusRingTarget() = default;
};

// The one sign of where the keyboard is: a ring around the focused control,
// drawn over everything else in its window. It is a line in the appearance's
// focusRing colour between two lines of focusHalo, so that against whatever
// lies around the control one of them stands out. Controls reached by Tab
// show it, as do text fields while they take the typing and the part a
// FocusRingTarget names; a page that takes keys as a whole (the practice
// screen's) shows none. The ring lets every press through to what lies under it.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    // Lines from the outside in: halo, ring, ring, halo; the ring straddles
    // the control's edge, two points out and two in.
    static constexpr int kOutset = 2;
    static constexpr int kWidth = 4;

    // Made by the window it rings controls in.
    explicit FocusRing(QWidget* window);

    // The ring of a widget's window, if it has one.
    static FocusRing* of(const QWidget* widget);
    // Places the ring of a widget's window again: the ringed part of a control changed.
    static void refresh(const QWidget* widget);
    // The widget that shows the focus of focused: none when it shows none.
    static QWidget* ringedPart(QWidget* focused);

    // The widget the ring stands around now; none while it is hidden.
    QWidget* target() const { return isVisible() ? m_target.data() : nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Placed once the events of this turn have moved and raised what they will.
    void schedule();
    void place();
    void watch(QWidget* target);

    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_watched;
    bool m_scheduled = false;
};
