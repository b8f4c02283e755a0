/*
 * Shows a paper's answer card as a grid of numbered round buttons over its parent. The constructor
 * counts answered, unanswered and flagged questions once, then builds the close and filter buttons
 * and a scroll area; setFilter then lays out the cells. Every filter change rebuilds the whole
 * grid in layOutCells and swaps it into the scroll area. Choosing a cell emits chosen with its
 * paper position and closes the card; 返回 closes it without a signal.
 */
#include "prep/screens/ExamAnswerCard.h"

#include "platform/Background.h"
#include "platform/TextStyle.h"
#include "prep/PaperMarking.h"
#include "shell/Theme.h"

#include <QLabel>
#include <QScrollArea>

using PaperMarking::answered;

namespace {

constexpr int kCell = 40;
constexpr int kPitch = 48;
constexpr int kHeading = 26;

QString cellStyle(bool filled, bool current, bool flagged, const Palette& colours)
{
    // The ring marks the current question ahead of a flag, and either one widens the border to 3
    // px.
    const QColor& ring =
        current ? colours.accent : (flagged ? colours.alertText : colours.actionDisabled);
    const int width = current || flagged ? 3 : 1;
    // A radius of half the 40 px cell makes each cell a circle; an answered cell without a ring
    // blends its border into its fill.
    return filled ? QStringLiteral("QPushButton { background: %1; color: %2; border: %3px solid %4;"
                                   " border-radius: 20px; }")
                        .arg(Theme::css(colours.action), Theme::css(colours.buttonTitle))
                        .arg(width)
                        .arg(Theme::css(current || flagged ? ring : colours.action))
                  : QStringLiteral("QPushButton { background: %1; color: %2; border: %3px solid %4;"
                                   " border-radius: 20px; }")
                        .arg(Theme::css(colours.background), Theme::css(colours.bodyText))
                        .arg(width)
                        .arg(Theme::css(ring));
}

} // namespace

ExamAnswerCard::ExamAnswerCard(QWidget* parent, const QRect& frame, const QList<QuestionPtr>& paper,
                               int current, const QList<bool>& flagged)
    : QWidget(parent), m_paper(paper), m_current(current), m_flagged(flagged)
{
    setObjectName(QStringLiteral("examAnswerCard"));
    setGeometry(frame);
    const Palette& colours = Theme::current();
    Background::fill(this, colours.groupedBackground);
    int done = 0;
    // The tally is counted once here, so it does not change while the card is open.
    for (const QuestionPtr& question : paper)
        done += answered(*question) ? 1 : 0;
    const int marked = int(std::count(m_flagged.cbegin(), m_flagged.cend(), true));
    m_tally = new QLabel(QStringLiteral("已答%1题 · 未答%2题 · 标记%3题")
                             .arg(done)
                             .arg(paper.size() - done)
                             .arg(marked),
                         this);
    m_tally->setGeometry(15, 8, 220, 30);
    Theme::setTextColour(m_tally, colours.primaryText);
    m_close = new QPushButton(QStringLiteral("返回"), this);
    m_close->setFocusPolicy(Qt::TabFocus);
    m_close->setGeometry(240, 6, 70, 32);
    // Closing emits nothing; the card deletes itself on return to the event loop.
    connect(m_close, &QPushButton::clicked, this, &QObject::deleteLater);

    const QStringList titles{QStringLiteral("全部"), QStringLiteral("已标记"),
                             QStringLiteral("未作答")};
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles.at(i), this);
        button->setFocusPolicy(Qt::TabFocus);
        button->setCheckable(true);
        button->setGeometry(10 + int(i) * 100, 44, 96, 30);
        // The button index doubles as the Filter value, so the titles keep the enum's order All,
        // Flagged, Unanswered, which filterButton relies on too.
        const auto filter = Filter(i);
        connect(button, &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
        m_filters.append(button);
    }
    m_area = new QScrollArea(this);
    // The scroll area fills the card below the 80 px taken by the tally and the filter row.
    m_area->setGeometry(0, 80, width(), height() - 80);
    m_area->setFrameShape(QFrame::NoFrame);
    // The first layout happens here, through the same path as a filter tap.
    setFilter(Filter::All);
    raise();
    show();
}

QStringList ExamAnswerCard::sectionTitles() const
{
    QStringList titles;
    // QPointer is used because each layout replaces the grid and its heading labels; any already
    // gone are skipped.
    for (const QPointer<QLabel>& section : m_sections) {
        if (section)
            titles.append(section->text());
    }
    return titles;
}

void ExamAnswerCard::setFilter(Filter filter)
{
    m_filter = filter;
    for (qsizetype i = 0; i < m_filters.size(); ++i)
        m_filters.at(i)->setChecked(Filter(i) == filter);
    layOutCells();
}

// Cells under a heading per run of questions of one type, in paper order.
void ExamAnswerCard::layOutCells()
{
    const Palette& colours = Theme::current();
    auto* grid = new QWidget(m_area);
    // The old lists point into the old grid, which is replaced at the end of this call.
    m_cells.clear();
    m_positions.clear();
    m_sections.clear();
    int y = 5;
    int column = 0;
    QString section;
    for (qsizetype i = 0; i < m_paper.size(); ++i) {
        const Question& question = *m_paper.at(i);
        // value returns false past the end, so a flag list shorter than the paper leaves the rest
        // unflagged.
        const bool flagged = m_flagged.value(i);
        if ((m_filter == Filter::Flagged && !flagged) ||
            (m_filter == Filter::Unanswered && answered(question)))
            continue;
        // A new heading starts at each change of question type, so a type that returns later in
        // the paper gets a second heading; a partly filled row is closed first.
        if (m_sections.isEmpty() || question.queTypeName != section) {
            section = question.queTypeName;
            if (column > 0)
                y += kPitch;
            QLabel* heading = TextStyles::label(grid, QRect(12, y, 270, kHeading),
                                                TextStyle::Subhead, TextWeight::Bold);
            heading->setText(section.isEmpty() ? QStringLiteral("其他题型") : section);
            Theme::setTextColour(heading, colours.secondaryText);
            m_sections.append(heading);
            y += kHeading;
            column = 0;
        } else if (column == kColumns) {
            y += kPitch;
            column = 0;
        }
        const bool current = i == m_current;
        auto* cell = new QPushButton(QString::number(i + 1), grid);
        cell->setFocusPolicy(Qt::TabFocus);
        QStringList said{QStringLiteral("第%1题").arg(i + 1),
                         answered(question) ? QStringLiteral("已答") : QStringLiteral("未答")};
        if (flagged)
            said.append(QStringLiteral("已标记"));
        if (current)
            said.append(QStringLiteral("当前题"));
        // Read aloud as, for example, "第3题，已答，当前题".
        cell->setAccessibleName(said.join(u'，'));
        cell->setGeometry(12 + column * kPitch, y, kCell, kCell);
        cell->setStyleSheet(cellStyle(answered(question), current, flagged, colours));
        if (flagged) {
            auto* mark = new QLabel(QStringLiteral("标"), cell);
            // Puts the 14 px mark in the cell's top-right corner.
            mark->setGeometry(26, 0, 14, 14);
            mark->setAlignment(Qt::AlignCenter);
            mark->setStyleSheet(
                QStringLiteral("background: %1; color: %2; border-radius: 7px;"
                               " font-size: 9px;")
                    .arg(Theme::css(colours.alertText), Theme::css(colours.buttonTitle)));
        }
        const int index = int(i);
        connect(cell, &QPushButton::clicked, this, [this, index] {
            // Emits the paper position, not the cell's place in the filtered list.
            emit chosen(index);
            deleteLater();
        });
        m_cells.append(cell);
        m_positions.append(index);
        ++column;
    }
    if (m_cells.isEmpty()) {
        QLabel* none = TextStyles::label(grid, QRect(12, y, 270, 30), TextStyle::Body);
        none->setText(m_filter == Filter::Flagged ? QStringLiteral("没有标记的题")
                                                  : QStringLiteral("没有未作答的题"));
        Theme::setTextColour(none, colours.secondaryText);
    }
    // Room for the scroll bar beside the sixth column.
    grid->resize(width() - 24, y + (column > 0 ? kPitch : 30) + 10);
    m_area->setWidget(grid); // the old grid goes with it
}
