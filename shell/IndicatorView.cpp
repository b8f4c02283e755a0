#include "shell/IndicatorView.h"

#include "shell/Theme.h"

#include <QPainter>

#include <cmath>

namespace {

quint64 g_stage = 0; // main thread only
constexpr double kSpokeAngle = 0.3141592653589793;
constexpr int kSpokes = 10;

} // namespace

IndicatorView::IndicatorView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

quint64 IndicatorView::stage()
{
    return g_stage;
}

void IndicatorView::startAnimating()
{
    if (!m_timer.isActive())
        m_timer.start();
    show();
    ++g_stage;
}

void IndicatorView::stopAnimating()
{
    hide();
    m_timer.stop();
}

QPointF IndicatorView::pointOnCircle(int angleIndex, qreal radius) const
{
    const double angle = angleIndex * kSpokeAngle;
    const QPointF centre(width() / 2.0, height() / 2.0);
    return centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
}

QPointF IndicatorView::pointOnOuterCirecleWithAngel(int angleIndex) const
{
    return pointOnCircle(angleIndex, height() / 2.0);
}

QPointF IndicatorView::pointOnInnerCirecleWithAngel(int angleIndex) const
{
    return pointOnCircle(angleIndex, height() / 4.0);
}

QColor IndicatorView::getColorForStage(quint64, qreal alpha)
{
    QColor colour = Theme::day().spinner;
    colour.setAlphaF(float(alpha));
    return colour;
}

void IndicatorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 1; i <= kSpokes; ++i) {
        painter.setPen(QPen(getColorForStage(g_stage, i * 0.1), 2.0, Qt::SolidLine, Qt::RoundCap));
        const int angleIndex = int(g_stage % 20) + i;
        painter.drawLine(pointOnOuterCirecleWithAngel(angleIndex),
                         pointOnInnerCirecleWithAngel(angleIndex));
    }
    ++g_stage;
}
