#include "platform/AlertView.h"
#include "platform/TableView.h"
#include "tests/support/WindowPoints.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Rows : public TableViewDataSource {
public:
    int numberOfSections(TableView*) override { return 2; }
    int numberOfRows(TableView*, int section) override { return section == 0 ? 3 : 1; }
    TableViewCell* cellForRow(TableView* table, int, int) override
    {
        TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell) {
            cell = new TableViewCell(QStringLiteral("row"));
            ++made;
        }
        return cell;
    }
    int heightForRow(TableView*, int, int) override { return 64; }
    qreal heightForHeader(TableView*, int) override { return 20; }
    void didSelectRow(TableView*, int section, int row) override { selected = {section, row}; }
    int made = 0;
    std::pair<int, int> selected{-1, -1};
};

TEST(TableViewTest, LaysOutSectionsReusesCellsAndReportsTaps)
{
    Rows rows;
    TableView table(TableView::Style::Grouped);
    table.resize(320, 500);
    table.setDataSource(&rows);
    table.show();
    table.reloadData();
    EXPECT_EQ(rows.made, 4);
    EXPECT_EQ(table.cellAt(0, 0)->geometry(), QRect(0, 20, 320, 64));
    EXPECT_EQ(table.cellAt(1, 0)->geometry(), QRect(0, 20 + 3 * 64 + 20, 320, 64));
    table.reloadData();
    EXPECT_EQ(rows.made, 4) << "cells come back from the reuse pool";
    ASSERT_TRUE(WindowPoints::click(table.cellAt(0, 2)));
    EXPECT_EQ(rows.selected, std::make_pair(0, 2));
}

TEST(AlertViewTest, TellsThePressedButton)
{
    QWidget window;
    window.resize(320, 568);
    window.show();
    auto* alert = new AlertView(QStringLiteral("提示"), QStringLiteral("保存成功"),
                                {QStringLiteral("取消"), QStringLiteral("确定")});
    int clicked = -1;
    int dismissed = -1;
    alert->onClicked([&](int index) { clicked = index; });
    alert->onDismissed([&](int index) { dismissed = index; });
    alert->show(&window);
    ASSERT_EQ(AlertView::visibleAlerts(&window).size(), 1);
    EXPECT_EQ(alert->geometry(), window.rect());
    ASSERT_TRUE(WindowPoints::click(alert->button(1)));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(AlertView::visibleAlerts(&window).isEmpty());
}

// A message of four lines is shown whole, inside the box.
TEST(AlertViewTest, ALongMessageIsShownWhole)
{
    QWidget window;
    window.resize(320, 568);
    window.show();
    const QString message =
        QStringLiteral("无法连接服务器：“中医助理医师”的题库还没有下载，下载需要连接网络，"
                       "请连网后再选择。当前科目仍是“中医执业医师”");
    auto* alert = new AlertView(QStringLiteral("提示"), message, {QStringLiteral("确定")});
    alert->show(&window);
    QCoreApplication::processEvents();
    QLabel* shown = nullptr;
    for (QLabel* label : alert->findChildren<QLabel*>()) {
        if (label->text() == message)
            shown = label;
    }
    ASSERT_TRUE(shown);
    EXPECT_GE(shown->height(), shown->heightForWidth(shown->width())) << "no line is cut";
    EXPECT_GE(shown->height(), 4 * shown->fontMetrics().lineSpacing()) << "four lines";
    const QRect box = shown->parentWidget()->rect();
    EXPECT_TRUE(box.contains(shown->geometry())) << "inside the box";
    EXPECT_TRUE(shown->parentWidget()->geometry().bottom() < window.height());
    alert->close();
}

} // namespace
