#include "screens/SettingView.h"

#include "platform/ImageCache.h"

#include <QLabel>

SettingView::SettingView(QWidget* parent)
    : QWidget(parent), m_table(new TableView(TableView::Style::Plain, this))
{
    m_table->setBackgroundColour(Qt::transparent);
    m_table->setDataSource(this);
    m_table->reloadData();
}

const QStringList& SettingView::titles()
{
    static const QStringList rows{
        QStringLiteral("选择科目"), QStringLiteral("考试设置"), QStringLiteral("软件设置"),
        QStringLiteral("关于软件"), QStringLiteral("使用帮助"), QStringLiteral("正在下载"),
        QStringLiteral("注销登录"), QStringLiteral("题型解释"), QStringLiteral("检查更新")};
    return rows;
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
    auto* title = new QLabel(titles().at(row), cell->contentView());
    title->setGeometry(15, 0, 270, 49);
    QFont font = title->font();
    font.setPixelSize(15);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    auto* arrow = new QLabel(cell->contentView());
    arrow->setGeometry(300, 17, 6, 11);
    arrow->setScaledContents(true);
    arrow->setPixmap(ImageCache::named(QStringLiteral("arrow_right_gray.png")));
    for (QWidget* child : {static_cast<QWidget*>(title), static_cast<QWidget*>(arrow)})
        child->show();
    return cell;
}
