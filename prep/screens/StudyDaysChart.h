#pragma once

#include "prep/StudyTallies.h"
#include "shell/Theme.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QLineSeries>
#include <QList>

class QBarCategoryAxis;
class QValueAxis;

// The questions answered per day, as bars against the left axis, and the
// accuracy of each day's marked answers as a line against the right axis
// (days without marked answers have no point). The numbers are also the
// view's accessible description, one day a line.
class StudyDaysChart : public QChartView {
    Q_OBJECT

public:
    explicit StudyDaysChart(QWidget* parent);

    // Days oldest first.
    void setDays(const QList<DayTally>& days);
    void applyColours(const Palette& colours);

    QBarSet* answered() const { return m_answered; }
    QLineSeries* accuracy() const { return m_accuracy; }

private:
    QBarSet* m_answered;
    QBarSeries* m_bars;
    QLineSeries* m_accuracy;
    QBarCategoryAxis* m_days;
    QValueAxis* m_count;
};
