#pragma once

#include "prep/PaperRecord.h"
#include "shell/Theme.h"

#include <QChartView>
#include <QLineSeries>
#include <QList>

// The score trend of a subject's papers, oldest to newest: each paper's score
// as a percentage of its full score, against the pass line of the newest.
class ScoreTrendChart : public QChartView {
    Q_OBJECT

public:
    static constexpr int kShownPapers = 20;

    explicit ScoreTrendChart(QWidget* parent);

    // Papers newest first, as the store lists them.
    void setPapers(const QList<PaperRecord>& newestFirst);
    // The card behind the chart, its axes and its two lines.
    void applyColours(const Palette& colours);
    QLineSeries* scores() const { return m_scores; }
    QLineSeries* passLine() const { return m_passLine; }

private:
    QLineSeries* m_scores;
    QLineSeries* m_passLine;
};
