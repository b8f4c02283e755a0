/*
 * Paints a checkable button as a rounded track coloured by the current appearance, with a white
 * knob at the right end when checked and at the left otherwise. It repaints whenever the
 * appearance notifier reports a change.
 */
#include "platform/Switch.h"

#include "platform/AccessibleControls.h"
#include "platform/Appearance.h"

#include <QPainter>

Switch::Switch(QWidget* parent) : QAbstractButton(parent)
{
    AccessibleControls::install();
    setCheckable(true);
    // As every button: a click leaves the keyboard where it was, so Space
    // cannot flip the switch again.
    setFocusPolicy(Qt::TabFocus);
    resize(sizeHint());
    connect(&AppearanceNotifier::instance(), &AppearanceNotifier::changed, this,
            qOverload<>(&QWidget::update));
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half-point insets keep the antialiased edge stroke inside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    const Appearance& look = Appearance::current();
    painter.setPen(look.switchEdge);
    painter.setBrush(isOn() ? look.switchOn : look.switchOff);
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 2;
    // On a 51×31 switch the track is 30 high and the knob 28 across, sitting 1 point in from
    // either end of the track.
    const qreal x = isOn() ? track.right() - knob - 1 : track.left() + 1;
    painter.setPen(QColor(0xD0, 0xD0, 0xD0));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 1, knob, knob));
}
