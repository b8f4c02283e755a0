#pragma once

#include <QPointF>
#include <QTimer>
#include <QWidget>

// The busy spinner: ten spokes fading in the direction of rotation, turning
// one spoke per redraw every 0.1 s. All spinners share one stage counter.
class IndicatorView : public QWidget {
    Q_OBJECT

public:
    explicit IndicatorView(QWidget* parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer.isActive(); }

    static quint64 stage();

    QPointF pointOnOuterCirecleWithAngel(int angleIndex) const;
    QPointF pointOnInnerCirecleWithAngel(int angleIndex) const;
    static QColor getColorForStage(quint64 stage, qreal alpha);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF pointOnCircle(int angleIndex, qreal radius) const;

    QTimer m_timer;
};
