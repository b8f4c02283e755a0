/*
 * Draws each chapter's practised share and accuracy as a pair of horizontal bars. setChapters
 * stores the chapters, decides whether to fold and sets the accessible text. buildRows turns the
 * chapters into a flat list of heading and chapter rows, which paintEvent, heightFor and the
 * accessors all read. The show-all button appears only while folded; pressing it rebuilds the rows
 * unfolded and emits heightChanged, so the owner can resize the widget to heightFor's new value.
 */
#include "prep/screens/ChapterProgressChart.h"

#include "platform/TextStyle.h"

#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kLegendHeight = 22;
constexpr int kNameWidth = 118;
constexpr int kBarsLeft = 124;
constexpr int kBarLength = 130;

qreal percent(int part, int whole)
{
    // Rounds to a whole percent, so 2 of 3 gives 67; an empty whole gives 0 rather than dividing
    // by zero.
    return whole > 0 ? qreal(qRound(100.0 * part / whole)) : 0;
}

// The weaker chapter first: lower accuracy, then less practised.
bool weaker(const ChapterProgress& a, const ChapterProgress& b)
{
    // A chapter with no marked answers scores 101, above any real accuracy, so it sorts after
    // every chapter that has one.
    const qreal left = a.marked > 0 ? percent(a.right, a.marked) : 101;
    const qreal right = b.marked > 0 ? percent(b.right, b.marked) : 101;
    if (left != right)
        return left < right;
    // On equal accuracy, the chapter with the smaller practised share counts as weaker.
    return percent(a.practised, a.total) < percent(b.practised, b.total);
}

} // namespace

ChapterProgressChart::ChapterProgressChart(QWidget* parent)
    : QWidget(parent), m_colours(Theme::day()),
      m_showAll(new QPushButton(QStringLiteral("显示全部章节"), this))
{
    // A picture, read by its description: Tab passes it by.
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("chapterProgressChart"));
    setAccessibleName(QStringLiteral("各章节已练题数与正确率"));
    // The button alone takes Tab focus, since the chart itself refuses it.
    m_showAll->setFocusPolicy(Qt::TabFocus);
    m_showAll->hide();
    connect(m_showAll, &QPushButton::clicked, this, [this] {
        // Unfolding lasts until the next setChapters decides the fold again.
        m_folded = false;
        buildRows();
        emit heightChanged();
    });
}

void ChapterProgressChart::setChapters(const QList<ChapterProgress>& chapters)
{
    m_chapters = chapters;
    // Each new chapter list resets the fold: more than 40 chapters folds, so an unfolded chart
    // folds again on the next call.
    m_folded = chapters.size() > kFoldAbove;
    QStringList lines;
    for (const ChapterProgress& chapter : chapters)
        lines.append(StudyReportModel::chapterLine(chapter));
    // No chapters reads as a bank without chapters rather than as an empty description.
    setAccessibleDescription(lines.isEmpty() ? QStringLiteral("题库中没有章节")
                                             : lines.join(u'\n'));
    buildRows();
}

void ChapterProgressChart::buildRows()
{
    m_rows.clear();
    // Headings are drawn only when some chapter's unit differs from its own name; otherwise every
    // row would repeat its heading.
    const bool headed = std::any_of(m_chapters.cbegin(), m_chapters.cend(),
                                    [](const ChapterProgress& c) { return c.unit != c.name; });
    // Groups consecutive chapters of one unit, so a unit that comes back later in the list gets a
    // second heading.
    for (qsizetype first = 0; first < m_chapters.size();) {
        const QString unit = m_chapters.at(first).unit;
        qsizetype end = first;
        // The heading's totals add up every chapter of the run, including those folded away.
        ChapterProgress total;
        while (end < m_chapters.size() && m_chapters.at(end).unit == unit) {
            const ChapterProgress& each = m_chapters.at(end++);
            total.total += each.total;
            total.practised += each.practised;
            total.right += each.right;
            total.marked += each.marked;
        }
        QList<ChapterProgress> shown = m_chapters.mid(first, end - first);
        if (m_folded) {
            // stable_sort keeps bank order among equally weak chapters before the first kWeakest
            // are kept.
            std::stable_sort(shown.begin(), shown.end(), weaker);
            shown = shown.mid(0, kWeakest);
        }
        if (headed)
            m_rows.append({true,
                           QStringLiteral("%1　已练%2/%3 正确率%4")
                               .arg(unit.isEmpty() ? QStringLiteral("未命名科目") : unit)
                               .arg(total.practised)
                               .arg(total.total)
                               .arg(StudyReportModel::percentText(total.right, total.marked)),
                           0, 0, false});
        for (const ChapterProgress& chapter : std::as_const(shown))
            m_rows.append({false,
                           chapter.name.isEmpty() ? QStringLiteral("未命名章节") : chapter.name,
                           percent(chapter.practised, chapter.total),
                           percent(chapter.right, chapter.marked), chapter.marked > 0});
        first = end;
    }
    m_showAll->setVisible(m_folded);
    m_showAll->setText(QStringLiteral("显示全部%1章（现为各科目最弱的%2章）")
                           .arg(m_chapters.size())
                           .arg(kWeakest));
    // heightFor reads m_rows, so it is called only once the rows are rebuilt; the button sits in
    // the 40 px that heightFor adds when folded.
    const int bottom = heightFor(m_chapters.size());
    m_showAll->setGeometry(0, bottom - 34, 300, 30);
    update();
}

int ChapterProgressChart::heightFor(qsizetype) const
{
    // Example: folded, with 2 headings and 6 chapter rows, the height is 28 + 8 × 26 + 40 = 276.
    int height = kLegendHeight + 6;
    for (const Row& row : m_rows)
        height += row.heading ? kHeadingHeight : kRowHeight;
    return height + (m_folded ? 40 : 0);
}

void ChapterProgressChart::applyColours(const Palette& colours)
{
    m_colours = colours;
    update();
}

void ChapterProgressChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_colours.background);
    const QFont small = TextStyles::font(TextStyle::Caption);
    QFont bold = TextStyles::font(TextStyle::Subhead);
    bold.setBold(true);
    painter.setFont(small);
    // The legend.
    const auto swatch = [&](int x, const QColor& colour, const QString& text) {
        painter.fillRect(QRect(x, 6, 10, 10), colour);
        painter.setPen(m_colours.bodyText);
        painter.drawText(QRect(x + 14, 0, 60, kLegendHeight), Qt::AlignVCenter, text);
    };
    // The legend labels the two colours used by the bars below it.
    swatch(kBarsLeft, m_colours.action, QStringLiteral("已练"));
    swatch(kBarsLeft + 70, m_colours.passedText, QStringLiteral("正确率"));
    int y = kLegendHeight + 6;
    for (const Row& row : std::as_const(m_rows)) {
        if (row.heading) {
            painter.setFont(bold);
            painter.setPen(m_colours.bodyText);
            const QRect line(4, y, width() - 8, kHeadingHeight);
            painter.drawText(
                line, Qt::AlignVCenter,
                painter.fontMetrics().elidedText(row.name, Qt::ElideMiddle, line.width()));
            y += kHeadingHeight;
            continue;
        }
        painter.setFont(small);
        painter.setPen(m_colours.bodyText);
        const QRect name(12, y, kNameWidth - 12, kRowHeight);
        painter.drawText(name, Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(row.name, Qt::ElideRight, name.width()));
        // Two bars, each with its number after it; 0 % still draws a sliver.
        const auto bar = [&](int top, qreal value, const QColor& colour, const QString& text) {
            // kBarLength spans 100 %: 50 % draws 65 px, and 0 % still draws 2 px.
            const int length = std::max(2, int(kBarLength * value / 100));
            painter.fillRect(QRect(kBarsLeft, top, length, 9), colour);
            painter.setPen(m_colours.bodyText);
            painter.drawText(QRect(kBarsLeft + length + 4, top - 3, 50, 15), Qt::AlignVCenter,
                             text);
        };
        bar(y + 3, row.practised, m_colours.action, QStringLiteral("%1%").arg(row.practised));
        // Without marked answers, the accuracy bar is the 2 px sliver labelled "—" instead of 0%.
        bar(y + 14, row.marked ? row.accuracy : 0, m_colours.passedText,
            row.marked ? QStringLiteral("%1%").arg(row.accuracy) : QStringLiteral("—"));
        y += kRowHeight;
    }
}

QList<qreal> ChapterProgressChart::practisedPercents() const
{
    QList<qreal> values;
    for (const Row& row : m_rows) {
        // Heading rows carry zero values, so they are skipped to keep one value per chapter row.
        if (!row.heading)
            values.append(row.practised);
    }
    return values;
}

QList<qreal> ChapterProgressChart::accuracyPercents() const
{
    QList<qreal> values;
    for (const Row& row : m_rows) {
        if (!row.heading)
            values.append(row.accuracy);
    }
    return values;
}

QStringList ChapterProgressChart::headings() const
{
    QStringList names;
    for (const Row& row : m_rows) {
        if (row.heading)
            names.append(row.name);
    }
    return names;
}

QStringList ChapterProgressChart::rowNames() const
{
    QStringList names;
    for (const Row& row : m_rows) {
        if (!row.heading)
            names.append(row.name);
    }
    return names;
}
