#include "screens/SettingView.h"

#include "platform/ImageCache.h"
#include "platform/TextStyle.h"
#include "shell/Theme.h"

#include <QLabel>

SettingView::SettingView(QList<Entry> entries, QWidget* parent)
    : QWidget(parent), m_entries(std::move(entries)),
      m_table(new TableView(TableView::Style::Plain, this))
{
    m_table->setBackgroundColour(Qt::transparent);
    m_table->setDataSource(this);
    m_table->reloadData();
    Theme::follow(this, [this] { m_table->reloadData(); });
}

void SettingView::didSelectRow(TableView*, int, int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    // A copy: the action may leave the screen that holds this menu.
    const std::function<void()> action = m_entries.at(row).action;
    if (action)
        action();
}

void SettingView::refreshDetails()
{
    for (int row = 0; row < m_entries.size(); ++row) {
        const std::function<QString()>& detail = m_entries.at(row).detail;
        TableViewCell* cell = detail ? m_table->cellAt(0, row) : nullptr;
        if (auto* state = cell ? cell->findChild<QLabel*>(QStringLiteral("rowDetail")) : nullptr)
            state->setText(detail());
    }
}

void SettingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_table->setGeometry(0, 0, width(), std::max(0, height() - 15));
}

TableViewCell* SettingView::cellForRow(TableView* table, int, int row)
{
    const QString identifier = QStringLiteral("evalutionListIdentifier");
    TableViewCell* cell = table->dequeueReusableCell(identifier);
    if (!cell)
        cell = new TableViewCell(identifier, table);
    cell->setSelectionHighlight(false);
    cell->clearContent();
    auto* title = new QLabel(m_entries.at(row).title, cell->contentView());
    title->setGeometry(15, 0, 270, 49);
    TextStyles::apply(title, TextStyle::Row); // in the palette's text colour
    auto* arrow = new QLabel(cell->contentView());
    arrow->setGeometry(300, 17, 6, 11);
    arrow->setScaledContents(true);
    arrow->setPixmap(ImageCache::named(QStringLiteral("arrow_right_gray.png")));
    for (QWidget* child : {static_cast<QWidget*>(title), static_cast<QWidget*>(arrow)})
        child->show();
    if (const std::function<QString()>& detail = m_entries.at(row).detail) {
        auto* state = new QLabel(detail(), cell->contentView());
        state->setObjectName(QStringLiteral("rowDetail"));
        state->setGeometry(110, 0, 182, 49);
        state->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        TextStyles::apply(state, TextStyle::Footnote);
        state->setStyleSheet(Theme::textStyle(Theme::current().secondaryText) +
                             QStringLiteral(" background: transparent;"));
        state->show();
    }
    return cell;
}
