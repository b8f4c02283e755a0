#include "platform/FocusRing.h"

#include "platform/Appearance.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

FocusRing::FocusRing(QWidget* window) : QWidget(window)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, &FocusRing::schedule);
    connect(&AppearanceNotifier::instance(), &AppearanceNotifier::changed, this,
            qOverload<>(&QWidget::update));
    // A layer added to the window (a stack, an alert) would lie over the ring.
    window->installEventFilter(this);
}

FocusRing* FocusRing::of(const QWidget* widget)
{
    const QWidget* window = widget ? widget->window() : nullptr;
    return window ? window->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void FocusRing::refresh(const QWidget* widget)
{
    if (FocusRing* ring = of(widget))
        ring->schedule();
}

QWidget* FocusRing::ringedPart(QWidget* focused)
{
    if (!focused)
        return nullptr;
    if (const auto* target = dynamic_cast<const FocusRingTarget*>(focused))
        return target->focusRingWidget();
    return focused->focusPolicy() & Qt::TabFocus ? focused : nullptr;
}

void FocusRing::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &FocusRing::place, Qt::QueuedConnection);
}

void FocusRing::place()
{
    m_scheduled = false;
    QWidget* window = parentWidget();
    QWidget* focused = QApplication::focusWidget();
    QWidget* part = focused && focused->window() == window ? ringedPart(focused) : nullptr;
    watch(part);
    if (!part || !part->isVisible()) {
        hide();
        return;
    }
    // Only what its containers show of the control is ringed.
    QRect shown(part->mapTo(window, QPoint()), part->size());
    for (const QWidget* outer = part->parentWidget(); outer && outer != window;
         outer = outer->parentWidget())
        shown &= QRect(outer->mapTo(window, QPoint()), outer->size());
    if (shown.isEmpty()) {
        hide();
        return;
    }
    setGeometry(shown.adjusted(-kOutset, -kOutset, kOutset, kOutset) & window->rect());
    show();
    raise();
    update();
}

// The target and every container up to the window: any of them moving,
// resizing, showing or hiding moves the ring.
void FocusRing::watch(QWidget* target)
{
    if (target == m_target)
        return;
    for (const QPointer<QWidget>& watched : std::as_const(m_watched)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_watched.clear();
    m_target = target;
    for (QWidget* widget = target; widget && widget != parentWidget();
         widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        m_watched.append(widget);
    }
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange: schedule(); break;
    case QEvent::ChildAdded:
        if (watched == parentWidget())
            schedule();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance& look = Appearance::current();
    // Outlines inside rect(): one point of halo, two of ring, one of halo.
    const auto outline = [&painter](const QRect& frame, int width, const QColor& colour) {
        painter.fillRect(frame.left(), frame.top(), frame.width(), width, colour);
        painter.fillRect(frame.left(), frame.bottom() - width + 1, frame.width(), width, colour);
        painter.fillRect(frame.left(), frame.top(), width, frame.height(), colour);
        painter.fillRect(frame.right() - width + 1, frame.top(), width, frame.height(), colour);
    };
    const QRect band = rect();
    outline(band, 1, look.focusHalo);
    outline(band.adjusted(1, 1, -1, -1), 2, look.focusRing);
    outline(band.adjusted(3, 3, -3, -3), 1, look.focusHalo);
}
