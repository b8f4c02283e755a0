/*
 * Shows the note versions passed in as a table, one row per version in list order, with a one-line
 * caption above the wrapped note text. The row height and the cell's labels use the same font,
 * width and gaps, so each text fits its row exactly. The controller is its own table data source.
 * Choosing a row asks for confirmation first. On the second button it hands that row's text to the
 * restore callback and pops itself.
 */
#include "presentation/NoteHistoryViewController.h"

#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "platform/TextMeasure.h"
#include "platform/TextStyle.h"
#include "shell/Theme.h"

#include <cmath>

namespace {

// Used as the left inset and as the space above the caption and below the text.
constexpr int kMargin = 15;
// Shared by the measurement and the labels, so the heights in heightForRow match what cellForRow
// draws.
constexpr int kTextWidth = 290;
constexpr int kCaptionHeight = 18;

// Picks one of three forms by local calendar date against now. The same day gives only the clock,
// the same year adds month and day, and any other year adds the year too. A time just before
// midnight yesterday therefore takes the month-day form.
QString moment(const QDateTime& time, const QDateTime& now)
{
    // Both sides are compared in local time, so a UTC time converted from milliseconds lands on
    // the right local day.
    const QDateTime local = time.toLocalTime();
    const QString clock = local.toString(QStringLiteral("HH:mm"));
    if (local.date() == now.toLocalTime().date())
        return QStringLiteral("今天 %1").arg(clock);
    if (local.date().year() == now.toLocalTime().date().year())
        return QStringLiteral("%1月%2日 %3")
            .arg(local.date().month())
            .arg(local.date().day())
            .arg(clock);
    return QStringLiteral("%1年%2月%3日 %4")
        .arg(local.date().year())
        .arg(local.date().month())
        .arg(local.date().day())
        .arg(clock);
}

} // namespace

NoteHistoryViewController::NoteHistoryViewController(QList<NoteVersion> history, Restore restore,
                                                     QObject* parent)
    : BaseViewController(parent), m_history(std::move(history)), m_restore(std::move(restore))
{
    setTitle(QStringLiteral("笔记历史"));
    setUserTable(true);
}

// A writtenAt of zero or less counts as unknown, and only the set-aside part is shown. Otherwise
// writtenAt is read as milliseconds since the epoch in UTC. The two-string arg fills %1 and %2 in
// one pass, so a % inside the first text is never taken for a placeholder.
QString NoteHistoryViewController::caption(const NoteVersion& version, const QDateTime& now)
{
    const QString setAside = QStringLiteral("%1 同步时留存").arg(moment(version.setAside, now));
    if (version.writtenAt <= 0)
        return setAside;
    return QStringLiteral("写于 %1 · %2")
        .arg(moment(QDateTime::fromMSecsSinceEpoch(version.writtenAt, Qt::UTC), now), setAside);
}

void NoteHistoryViewController::viewDidLoad()
{
    tableView()->setDataSource(this);
}

// Rounds up so a fractional height such as 40.2 gives 41 and the label is never cut short.
int NoteHistoryViewController::textHeight(const QString& text) const
{
    return int(std::ceil(
        TextMeasure::measure(text, TextStyles::font(TextStyle::Body), kTextWidth).size.height()));
}

// Margin, caption, a 6 gap, text, margin: a text measuring 40.2 gives 15 + 18 + 6 + 41 + 15 = 95.
int NoteHistoryViewController::heightForRow(TableView*, int, int row)
{
    return kMargin + kCaptionHeight + 6 + textHeight(m_history.at(row).text) + kMargin;
}

TableViewCell* NoteHistoryViewController::cellForRow(TableView* table, int, int row)
{
    const QString identifier = QStringLiteral("noteHistoryIdentifier");
    // Reused cells are cleared before new labels go in, so a reused cell shows only this row's
    // labels.
    TableViewCell* cell = table->dequeueReusableCell(identifier);
    if (!cell)
        cell = new TableViewCell(identifier, table);
    cell->clearContent();
    const NoteVersion& version = m_history.at(row);
    const Palette& theme = Theme::current();

    // The caption is built against the time the cell is made, so "today" matches the moment the
    // row is drawn.
    auto* caption =
        new TextLabel(NoteHistoryViewController::caption(version, QDateTime::currentDateTime()),
                      cell->contentView());
    caption->setObjectName(QStringLiteral("noteHistoryCaption"));
    caption->setFont(TextStyles::font(TextStyle::Footnote));
    caption->setTextColour(theme.secondaryText);
    caption->setWrap(TextMeasure::Wrap::Never);
    caption->setGeometry(kMargin, kMargin, kTextWidth, kCaptionHeight);

    auto* text = new TextLabel(version.text, cell->contentView());
    text->setObjectName(QStringLiteral("noteHistoryText"));
    text->setFont(TextStyles::font(TextStyle::Body));
    text->setTextColour(theme.primaryText);
    // The top is 15 + 18 + 6 = 39 and the height is the same measure heightForRow used.
    text->setGeometry(kMargin, kMargin + kCaptionHeight + 6, kTextWidth, textHeight(version.text));
    cell->setAccessibleName(version.text);
    return cell;
}

QWidget* NoteHistoryViewController::viewForFooter(TableView* table, int)
{
    // A new widget on each call, sized to the 40 that heightForFooter reports.
    auto* footer = new QWidget(table);
    footer->resize(320, 40);
    auto* hint = new TextLabel(QStringLiteral("选择一条，可放回笔记编辑框"), footer);
    hint->setFont(TextStyles::font(TextStyle::Footnote));
    hint->setTextColour(Theme::current().secondaryText);
    hint->setWrap(TextMeasure::Wrap::Never);
    hint->setGeometry(kMargin, 10, kTextWidth, kCaptionHeight);
    return footer;
}

void NoteHistoryViewController::didSelectRow(TableView* table, int section, int row)
{
    // Deselected first so the row is not left highlighted if the alert is cancelled.
    table->deselectRow(section, row, true);
    auto* alert = new AlertView(QStringLiteral("恢复这条笔记"),
                                QStringLiteral("编辑框中的笔记会换成这一条，按“提交”后保存"),
                                {QStringLiteral("取消"), QStringLiteral("恢复")});
    // The text is copied when the row is chosen, and the QPointer makes the callback do nothing if
    // the screen has gone before a button is pressed. Button 1 is the second one, restore. A
    // missing callback or navigation controller skips just that step.
    alert->onClicked([screen = QPointer<NoteHistoryViewController>(this),
                      text = m_history.at(row).text](int button) {
        if (button != 1 || !screen)
            return;
        if (screen->m_restore)
            screen->m_restore(text);
        if (screen->navigationController())
            screen->navigationController()->popViewController(true);
    });
    alert->show(view()->window());
}
