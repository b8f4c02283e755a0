#include "platform/Animations.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace {

bool g_instant = false;
const char kRunningAnimation[] = "orvane.geometryAnimation";

QPropertyAnimation* runningAnimation(QWidget* widget)
{
    return widget->property(kRunningAnimation).value<QPointer<QPropertyAnimation>>();
}

} // namespace

namespace Animations {

void setInstant(bool instant)
{
    g_instant = instant;
}

bool isInstant()
{
    return g_instant;
}

void animateGeometry(QWidget* widget, const QRect& target, int milliseconds,
                     std::function<void()> done)
{
    if (QPropertyAnimation* running = runningAnimation(widget))
        running->stop(); // stopping deletes it; its completion does not run
    if (g_instant || milliseconds <= 0) {
        widget->setGeometry(target);
        if (done)
            done();
        return;
    }
    auto* animation = new QPropertyAnimation(widget, "geometry", widget);
    animation->setDuration(milliseconds);
    animation->setEndValue(target);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    widget->setProperty(kRunningAnimation,
                        QVariant::fromValue(QPointer<QPropertyAnimation>(animation)));
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [done = std::move(done)] {
        if (done)
            done();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void finishGeometry(QWidget* widget)
{
    if (QPropertyAnimation* running = runningAnimation(widget))
        running->setCurrentTime(running->duration());
}

} // namespace Animations
