/*
 * Measures the keyboard focus of a window for the checks declared in FocusSweep.h. ringFault runs
 * its checks in a fixed order and returns the first failure: the focused widget has a part that
 * shows focus, the window's FocusRing targets that part, and the part is topmost. Only then does
 * it grab the window with the ring and without it and compare pixels along the ring's band. faults
 * presses Tab round the window, calls ringFault at each new stop and collects every failure; a
 * scope guard gives the focus back afterwards.
 */
#include "tests/screens/FocusSweep.h"

#include "platform/FocusChain.h"
#include "platform/FocusRing.h"
#include "tests/support/ContrastSweep.h"
#include "tests/support/WindowPoints.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

namespace {

using ContrastSweep::contrast;

// Label for fault messages: class name, then object name, accessible name in brackets and button
// text in quotes, each added only when it is non-empty; null reads "nothing".
QString describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += u' ' + widget->objectName();
    if (!widget->accessibleName().isEmpty())
        name += QStringLiteral(" [%1]").arg(widget->accessibleName());
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
        button && !button->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(button->text());
    return name;
}

// Pending events are handled first so that a ring just hidden or shown is painted before the grab;
// RGB32 gives every pixel the same alpha, so only colour is compared.
QImage drawn(QWidget* window)
{
    QCoreApplication::processEvents();
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

namespace FocusSweep {

QString ringFault(QWidget* window)
{
    QCoreApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    QWidget* part = FocusRing::ringedPart(focused);
    FocusRing* ring = FocusRing::of(window);
    if (!part)
        return QStringLiteral("the focus is on %1, which shows no focus").arg(describe(focused));
    if (!ring || ring->target() != part)
        return QStringLiteral("no ring around %1").arg(describe(part));
    if (!WindowPoints::isTopmost(part))
        return QStringLiteral("%1 is out of sight").arg(describe(part));
    // The window as drawn with the ring and without it: the difference is the ring.
    const QImage with = drawn(window);
    // The ring is shown again and events handled so the window is left as it was found.
    ring->hide();
    const QImage without = drawn(window);
    ring->show();
    QCoreApplication::processEvents();
    // Maps widget coordinates to image pixels: a 640-pixel grab of a 320-wide window gives 2, and
    // band point (10, 5) is read at (20, 10).
    const qreal ratio = with.width() / qreal(window->width());
    const QRect band = ring->geometry();
    // Along the band, at each point one of its lines (halo, ring, halo) must
    // stand out at 3:1 from what lies there without it.
    int points = 0;
    int faint = 0;
    // From the band's outer edge it steps inward up to kWidth pixels and passes at the first pixel
    // that differs from the bare window by 3:1 or more. Pixels outside the image are skipped, so a
    // point with none inside counts as faint.
    const auto probe = [&](QPoint outer, QPoint inward) {
        ++points;
        for (int depth = 0; depth < FocusRing::kWidth; ++depth) {
            const QPoint at = ((outer + inward * depth) * ratio);
            if (!with.rect().contains(at))
                continue;
            if (contrast(with.pixelColor(at), without.pixelColor(at)) >= 3.0)
                return;
        }
        ++faint;
    };
    // Corners aside: across a corner the lines run the other way.
    const int inset = FocusRing::kWidth;
    for (int x = band.left() + inset; x <= band.right() - inset; ++x) {
        probe({x, band.top()}, {0, 1});
        probe({x, band.bottom()}, {0, -1});
    }
    for (int y = band.top() + inset; y <= band.bottom() - inset; ++y) {
        probe({band.left(), y}, {1, 0});
        probe({band.right(), y}, {-1, 0});
    }
    if (faint > 0)
        return QStringLiteral("the ring around %1 is faint at %2 of %3 points")
            .arg(describe(part))
            .arg(faint)
            .arg(points);
    return {};
}

QStringList faults(QWidget* window, QStringList* visited)
{
    // The sweep only looks: the keys go back to where they were.
    const QPointer<QWidget> before = QApplication::focusWidget();
    // Runs on every way out of the function; QPointer drops a widget deleted during the sweep, and
    // a hidden one is not given focus.
    const auto restore = qScopeGuard([&before] {
        if (before && before->isVisible())
            before->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    });
    QStringList found;
    QList<QWidget*> seen;
    // At most 80 Tab presses. The sweep ends when the focus reaches a widget seen before, which is
    // one full round, or leaves the window.
    for (int press = 0; press < 80; ++press) {
        WindowPoints::pressKey(window, Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused->window() != window) {
            found.append(
                QStringLiteral("Tab left the window's controls (on %1)").arg(describe(focused)));
            break;
        }
        if (seen.contains(focused))
            return found; // round once
        seen.append(focused);
        if (visited)
            visited->append(describe(focused));
        if (!FocusChain::isStop(focused))
            found.append(
                QStringLiteral("Tab stopped at %1, hidden or covered").arg(describe(focused)));
        if (const QString fault = ringFault(window); !fault.isEmpty())
            found.append(fault);
    }
    // Reached after 80 presses without coming back to a widget already seen, and also after the
    // break above.
    found.append(QStringLiteral("Tab never came round"));
    return found;
}

} // namespace FocusSweep
