#include "screens/PlainRows.h"

#include "shell/Theme.h"

namespace PlainRows {

TableViewCell* titleRow(TableView* table, const QString& identifier, const QString& title,
                        int height, int fontPixels)
{
    TableViewCell* cell = table->dequeueReusableCell(identifier);
    if (!cell)
        cell = new TableViewCell(identifier, table);
    cell->setSelectionHighlight(false);
    cell->clearContent();
    auto* label = new QLabel(title, cell->contentView());
    label->setObjectName(QStringLiteral("titleLabel"));
    label->setGeometry(15, 0, 290, height);
    QFont font = label->font();
    font.setPixelSize(fontPixels);
    label->setFont(font);
    label->setStyleSheet(Theme::textStyle(Theme::current().primaryText) +
                         QStringLiteral(" background: transparent;"));
    label->show();
    return cell;
}

} // namespace PlainRows
