/*
 * Draws up to kShownPapers (20) paper scores as a line of percentages, oldest at the left, against
 * a dashed horizontal line at the newest paper's pass mark. The constructor builds the chart once,
 * attaching both series to an x axis without labels and to a fixed 0–100% y axis. setPapers()
 * replaces the points and rescales the x axis, and applyColours() recolours the card, the lines
 * and the axes.
 */
#include "prep/screens/ScoreTrendChart.h"

#include <QChart>
#include <QValueAxis>

namespace {

qreal percent(int points, int full)
{
    // Zero when the full score is not positive. Example: 78 of 120 plots at 65.
    return full > 0 ? 100.0 * points / full : 0;
}

} // namespace

ScoreTrendChart::ScoreTrendChart(QWidget* parent)
    : QChartView(parent), m_scores(new QLineSeries(this)), m_passLine(new QLineSeries(this))
{
    // A picture, read by its description: Tab passes it by.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("scoreTrendChart"));
    setRenderHint(QPainter::Antialiasing);
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    m_scores->setPointsVisible(true);
    m_scores->setMarkerSize(8);
    chart->addSeries(m_passLine);
    chart->addSeries(m_scores);
    auto* x = new QValueAxis(chart);
    x->setLabelFormat(QStringLiteral("%d"));
    x->setLabelsVisible(false);
    auto* y = new QValueAxis(chart);
    // Fixed at 0 to 100 with three ticks: 0, 50 and 100%.
    y->setRange(0, 100);
    y->setTickCount(3);
    y->setLabelFormat(QStringLiteral("%d%"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QLineSeries* series : {m_scores, m_passLine}) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    setChart(chart); // the view owns the chart
    applyColours(Theme::day());
}

void ScoreTrendChart::applyColours(const Palette& colours)
{
    chart()->setBackgroundBrush(colours.background);
    setBackgroundBrush(colours.background);
    m_scores->setColor(colours.accent);
    QPen dashed(colours.alertText);
    dashed.setStyle(Qt::DashLine);
    m_passLine->setPen(dashed);
    const QList<QAbstractAxis*> axes = chart()->axes();
    for (QAbstractAxis* axis : axes) {
        axis->setLabelsColor(colours.secondaryText);
        axis->setLinePenColor(colours.secondaryText);
        axis->setGridLineColor(colours.pressedBackground);
    }
}

void ScoreTrendChart::setPapers(const QList<PaperRecord>& newestFirst)
{
    // Example: 25 papers give count 20; i runs from 19 down to 0, so the oldest paper shown sits
    // at x 1 and the newest at x 20.
    const qsizetype count = std::min<qsizetype>(newestFirst.size(), kShownPapers);
    QList<QPointF> points;
    for (qsizetype i = count - 1; i >= 0; --i) {
        const PaperRecord& paper = newestFirst.at(i);
        points.append(QPointF(qreal(count - i), percent(paper.score, paper.fullScore)));
    }
    m_scores->replace(points);
    m_passLine->clear();
    if (count > 0) {
        // Only the newest paper's pass line is drawn.
        const qreal line = percent(newestFirst.first().passLine, newestFirst.first().fullScore);
        // Across the whole width, so a single paper shows against it too.
        m_passLine->append(0.5, line);
        // The width is at least 2, so one paper gives an axis from 0.5 to 2.5 with its point at 1.
        m_passLine->append(std::max<qreal>(2, qreal(count)) + 0.5, line);
    }
    // Looked up from the chart and checked, so a chart without a horizontal value axis leaves the
    // range alone.
    auto* x = qobject_cast<QValueAxis*>(chart()->axes(Qt::Horizontal).value(0));
    if (x)
        x->setRange(0.5, std::max<qreal>(2, qreal(count)) + 0.5);
}
