/*
 * Builds catalogue rows and the close button of the selection screens. fill takes a reusable cell
 * or makes a new one, calls clearContent, then adds fresh icon, name and optional arrow labels on
 * every call. Rows never patch widgets left from an earlier use.
 */
#include "catalogue/screens/SubjectRow.h"

#include "platform/ImageCache.h"
#include "platform/TextStyle.h"
#include "shell/BaseViewController.h"

#include <QLabel>
#include <QPushButton>

namespace SubjectRow {

TableViewCell* fill(TableView* table, const QString& iconStem, const QString& text, TextStyle style,
                    bool arrow)
{
    const QString identifier = QStringLiteral("evalutionListIdentifier");
    TableViewCell* cell = table->dequeueReusableCell(identifier);
    if (!cell)
        cell = new TableViewCell(identifier, table);
    cell->setSelectionHighlight(false);
    cell->clearContent();

    auto* icon = new QLabel(cell->contentView());
    icon->setGeometry(15, 10, 40, 40);
    // A missing icon leaves it empty.
    icon->setPixmap(ImageCache::named(iconStem + QStringLiteral(".png")));
    auto* label = new QLabel(text, cell->contentView());
    label->setGeometry(70, 18, 240, 24);
    TextStyles::apply(label, style); // in the palette's text colour
    if (arrow) {
        auto* next = new QLabel(cell->contentView());
        next->setGeometry(300, 27, 6, 11);
        next->setPixmap(ImageCache::named(QStringLiteral("arrow_right_gray.png")));
    }
    // Widgets added to a parent that is already visible stay hidden until shown, so each direct
    // child of the content view is shown here.
    for (QWidget* child : cell->contentView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->show();
    return cell;
}

QPushButton* makeCloseButton(QWidget* parent)
{
    QPushButton* close = BaseViewController::makeBarButton(QStringLiteral("back_bottom.png"),
                                                           QStringLiteral("closeButton"), parent);
    // Gives the icon-only button a spoken name for accessibility tools.
    close->setAccessibleName(QStringLiteral("关闭"));
    return close;
}

} // namespace SubjectRow
