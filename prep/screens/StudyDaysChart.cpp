/*
 * Plots a run of days as bars of questions answered on a count axis, with a line of accuracy on a
 * 0–100% axis at the right; both share one category axis of days. The constructor wires the bar
 * set, both series and the three axes once. setDays() replaces the data and rescales the count
 * axis, and applyColours() recolours the card, the bars, the line and the axes. The accessible
 * description carries one line per day that has answers, so the picture can be read without seeing
 * it.
 */
#include "prep/screens/StudyDaysChart.h"

#include "platform/TextStyle.h"
#include "prep/StudyReport.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QValueAxis>

#include <algorithm>

StudyDaysChart::StudyDaysChart(QWidget* parent)
    : QChartView(parent), m_answered(new QBarSet(QStringLiteral("答题"), this)),
      m_bars(new QBarSeries(this)), m_accuracy(new QLineSeries(this)),
      m_days(new QBarCategoryAxis(this)), m_count(new QValueAxis(this))
{
    // A picture, read by its description: Tab passes it by.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("studyDaysChart"));
    setAccessibleName(QStringLiteral("近30天每日答题数与正确率"));
    setRenderHint(QPainter::Antialiasing);
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 4, 2, 2));
    chart->setBackgroundRoundness(0);
    m_bars->append(m_answered);
    // Each bar takes 70% of its day's slot.
    m_bars->setBarWidth(0.7);
    m_accuracy->setName(QStringLiteral("正确率"));
    m_accuracy->setPointsVisible(true);
    m_accuracy->setMarkerSize(4);
    chart->addSeries(m_bars);
    chart->addSeries(m_accuracy);
    m_days->setLabelsVisible(false);
    m_days->setGridLineVisible(false);
    m_count->setLabelFormat(QStringLiteral("%d"));
    m_count->setTickCount(3);
    // Only the accuracy line is attached to this axis; the bars use m_count.
    auto* percent = new QValueAxis(this);
    percent->setRange(0, 100);
    percent->setTickCount(3);
    percent->setLabelFormat(QStringLiteral("%d%"));
    percent->setGridLineVisible(false);
    chart->addAxis(m_days, Qt::AlignBottom);
    chart->addAxis(m_count, Qt::AlignLeft);
    chart->addAxis(percent, Qt::AlignRight);
    m_bars->attachAxis(m_days);
    m_bars->attachAxis(m_count);
    m_accuracy->attachAxis(m_days);
    m_accuracy->attachAxis(percent);
    // Every axis label uses the small Axis text style.
    const QFont small = TextStyles::font(TextStyle::Axis);
    for (QAbstractAxis* axis : chart->axes())
        axis->setLabelsFont(small);
    setChart(chart); // the view owns the chart
    applyColours(Theme::day());
}

void StudyDaysChart::applyColours(const Palette& colours)
{
    chart()->setBackgroundBrush(colours.background);
    setBackgroundBrush(colours.background);
    m_answered->setColor(colours.action);
    m_answered->setBorderColor(colours.action);
    QPen line(colours.alertText);
    line.setWidth(2);
    m_accuracy->setPen(line);
    m_accuracy->setBrush(colours.alertText);
    const QList<QAbstractAxis*> axes = chart()->axes();
    for (QAbstractAxis* axis : axes) {
        axis->setLabelsColor(colours.secondaryText);
        axis->setLinePenColor(colours.secondaryText);
        axis->setGridLineColor(colours.separator);
    }
}

void StudyDaysChart::setDays(const QList<DayTally>& days)
{
    QStringList categories;
    QList<qreal> counts;
    QList<QPointF> accuracy;
    QStringList lines;
    int most = 0;
    for (qsizetype i = 0; i < days.size(); ++i) {
        const DayTally& day = days.at(i);
        // Each day gets a category even when nothing was answered, so index i is the same position
        // for its bar and its accuracy point.
        categories.append(day.day.toString(QStringLiteral("M/d")));
        counts.append(day.answered);
        most = std::max(most, day.answered);
        // A day with nothing marked gets no accuracy point instead of dividing by zero, and the
        // line joins the points on either side. Example: 8 right of 10 marked plots at 80.
        if (day.marked > 0)
            accuracy.append(QPointF(qreal(i), 100.0 * day.right / day.marked));
        if (day.answered > 0)
            lines.append(StudyReportModel::dayLine(day));
    }
    // The old values are removed and the new ones appended on the same bar set, which stays
    // attached to its series.
    m_answered->remove(0, m_answered->count());
    m_answered->append(counts);
    m_accuracy->replace(accuracy);
    m_days->clear();
    m_days->append(categories);
    // Whole numbers on the three ticks, and room above the tallest bar.
    const int top = std::max(2, most + 1);
    m_count->setRange(0, top + top % 2);
    // With no day that has answers, the description says so instead of being empty.
    setAccessibleDescription(lines.isEmpty() ? QStringLiteral("近30天没有答题")
                                             : lines.join(u'\n'));
}
