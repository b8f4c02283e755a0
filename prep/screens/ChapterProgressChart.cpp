#include "prep/screens/ChapterProgressChart.h"

#include "platform/TextStyle.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QValueAxis>

#include <algorithm>

namespace {

qreal percent(int part, int whole)
{
    return whole > 0 ? qreal(qRound(100.0 * part / whole)) : 0;
}

// The chart draws the first category at the bottom.
QList<qreal> topFirst(const QBarSet* set)
{
    QList<qreal> values;
    for (int i = set->count() - 1; i >= 0; --i)
        values.append(set->at(i));
    return values;
}

} // namespace

ChapterProgressChart::ChapterProgressChart(QWidget* parent)
    : QChartView(parent), m_practised(new QBarSet(QStringLiteral("已练"), this)),
      m_accuracy(new QBarSet(QStringLiteral("正确率"), this)),
      m_bars(new QHorizontalBarSeries(this)), m_chapters(new QBarCategoryAxis(this))
{
    // A picture, read by its description: Tab passes it by.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("chapterProgressChart"));
    setAccessibleName(QStringLiteral("各章节已练题数与正确率"));
    setRenderHint(QPainter::Antialiasing);
    auto* chart = new QChart;
    chart->setMargins(QMargins(2, 2, 8, 2));
    chart->setBackgroundRoundness(0);
    const QFont small = TextStyles::font(TextStyle::Caption);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->legend()->setFont(small);
    m_bars->append(m_practised);
    m_bars->append(m_accuracy);
    m_bars->setBarWidth(0.8);
    m_bars->setLabelsVisible(true);
    m_bars->setLabelsFormat(QStringLiteral("@value%"));
    m_bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(m_bars);
    auto* percent = new QValueAxis(this);
    // The bars carry their numbers; the axis only leaves room for the label
    // beside a full bar.
    percent->setRange(0, 120);
    percent->setVisible(false);
    m_chapters->setLabelsFont(small);
    m_chapters->setGridLineVisible(false);
    chart->addAxis(m_chapters, Qt::AlignLeft);
    chart->addAxis(percent, Qt::AlignBottom);
    m_bars->attachAxis(m_chapters);
    m_bars->attachAxis(percent);
    setChart(chart); // the view owns the chart
    applyColours(Theme::day());
}

int ChapterProgressChart::heightFor(qsizetype chapters) const
{
    return 70 + kRowHeight * int(std::max<qsizetype>(chapters, 1));
}

void ChapterProgressChart::applyColours(const Palette& colours)
{
    chart()->setBackgroundBrush(colours.background);
    setBackgroundBrush(colours.background);
    chart()->legend()->setLabelColor(colours.bodyText);
    m_practised->setColor(colours.action);
    m_practised->setBorderColor(colours.action);
    // The labels stand beside the bars, on the card.
    m_practised->setLabelColor(colours.bodyText);
    m_accuracy->setColor(colours.passedText);
    m_accuracy->setBorderColor(colours.passedText);
    m_accuracy->setLabelColor(colours.bodyText);
    const QList<QAbstractAxis*> axes = chart()->axes();
    for (QAbstractAxis* axis : axes) {
        axis->setLabelsColor(colours.bodyText);
        axis->setLinePenColor(colours.secondaryText);
        axis->setGridLineColor(colours.separator);
    }
}

void ChapterProgressChart::setChapters(const QList<ChapterProgress>& chapters)
{
    QStringList names;
    QList<qreal> practised;
    QList<qreal> accuracy;
    QStringList lines;
    for (auto chapter = chapters.crbegin(); chapter != chapters.crend(); ++chapter) {
        QString name = chapter->name.isEmpty() ? QStringLiteral("未命名章节") : chapter->name;
        // The axis takes a name once; a repeated one gets an invisible difference.
        while (names.contains(name))
            name += QChar(0x200B);
        names.append(name);
        practised.append(percent(chapter->practised, chapter->total));
        accuracy.append(percent(chapter->right, chapter->marked));
    }
    for (const ChapterProgress& chapter : chapters)
        lines.append(StudyReportModel::chapterLine(chapter));
    m_practised->remove(0, m_practised->count());
    m_practised->append(practised);
    m_accuracy->remove(0, m_accuracy->count());
    m_accuracy->append(accuracy);
    m_chapters->clear();
    m_chapters->append(names);
    setAccessibleDescription(lines.isEmpty() ? QStringLiteral("题库中没有章节")
                                             : lines.join(u'\n'));
}

QList<qreal> ChapterProgressChart::practisedPercents() const
{
    return topFirst(m_practised);
}

QList<qreal> ChapterProgressChart::accuracyPercents() const
{
    return topFirst(m_accuracy);
}
