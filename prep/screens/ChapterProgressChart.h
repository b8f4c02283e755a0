#pragma once

#include "prep/StudyReport.h"
#include "shell/Theme.h"

#include <QBarSet>
#include <QChartView>
#include <QList>

class QBarCategoryAxis;
class QHorizontalBarSeries;

// Per chapter, two bars in percent: the questions practised of the chapter's
// questions, and the accuracy of the marked answers to them. The chapters run
// top to bottom in the bank's order; the view grows with them. The numbers
// are also the view's accessible description, one chapter a line.
class ChapterProgressChart : public QChartView {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 34;

    explicit ChapterProgressChart(QWidget* parent);

    void setChapters(const QList<ChapterProgress>& chapters);
    // The height that shows every chapter's bars.
    int heightFor(qsizetype chapters) const;
    void applyColours(const Palette& colours);

    // Values top chapter first.
    QList<qreal> practisedPercents() const;
    QList<qreal> accuracyPercents() const;

private:
    QBarSet* m_practised;
    QBarSet* m_accuracy;
    QHorizontalBarSeries* m_bars;
    QBarCategoryAxis* m_chapters;
};
