#include "platform/AlertView.h"
#include "platform/Appearance.h"
#include "platform/TableView.h"
#include "tests/support/PointerDriver.h"
#include "tests/support/WindowPoints.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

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

// Five hundred numbered rows of 44 points, as a bank's chapter list has.
class ManyRows : public TableViewDataSource {
public:
    static constexpr int kRows = 500;
    static constexpr int kHeight = 44;

    int numberOfRows(TableView*, int) override { return kRows; }
    TableViewCell* cellForRow(TableView* table, int, int row) override
    {
        TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell) {
            cell = new TableViewCell(QStringLiteral("row"), table);
            new QLabel(cell->contentView());
            ++made;
        }
        cell->contentView()->findChild<QLabel*>()->setText(QString::number(row));
        return cell;
    }
    int heightForRow(TableView*, int, int) override { return kHeight; }
    void didSelectRow(TableView*, int, int row) override { selected.append(row); }

    int made = 0;
    QList<int> selected;
};

// A 500-row list in a phone-sized window, below a 64-point bar.
class LongTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window.resize(320, 568);
        m_table = new TableView(TableView::Style::Plain, &m_window);
        m_table->setGeometry(0, 64, 320, 455);
        m_table->setDataSource(&m_rows);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_table->reloadData();
    }
    void TearDown() override { Appearance::set(Appearance::standard()); }

    // The rows that meet the band from a margin above the sight to a margin
    // below it, and one the keys stand on elsewhere.
    int mostCells() const
    {
        return (m_table->height() + 2 * TableView::kPreparedMargin) / ManyRows::kHeight + 3;
    }
    int cellsOwned() const { return int(m_table->findChildren<TableViewCell*>().size()); }
    QString shownNumber(int row) const
    {
        const TableViewCell* cell = m_table->cellAt(0, row);
        return cell ? cell->contentView()->findChild<QLabel*>()->text() : QString();
    }
    // Turns the wheel over the list a notch at a time until the list stops
    // moving; the most cells the list held on the way.
    int wheelAllTheWay(int notches)
    {
        PointerDriver pointer(&m_window);
        const QPoint middle = WindowPoints::inWindow(m_table);
        int most = cellsOwned();
        for (QPoint before(-1, -1); m_table->contentOffset() != before;) {
            before = m_table->contentOffset();
            pointer.wheel(middle, notches);
            most = std::max(most, cellsOwned());
        }
        return most;
    }
    // Every row meeting the sight has a cell where the row lies, showing that row.
    void expectRowsInSightShown() const
    {
        const int top = m_table->contentOffset().y();
        for (int row = top / ManyRows::kHeight;
             row < ManyRows::kRows && row * ManyRows::kHeight < top + m_table->height(); ++row) {
            ASSERT_TRUE(m_table->cellAt(0, row)) << row;
            EXPECT_EQ(m_table->cellAt(0, row)->geometry(),
                      QRect(0, row * ManyRows::kHeight, 320, ManyRows::kHeight));
            EXPECT_EQ(shownNumber(row), QString::number(row));
        }
    }

    QWidget m_window;
    ManyRows m_rows;
    TableView* m_table = nullptr;
};

// Only the rows in and near sight have cells; scrolling hands the cells of
// rows gone by to the rows coming in, and the last row can be pressed.
TEST_F(LongTableTest, MakesCellsOnlyNearSightAndScrollsToTheLastRow)
{
    EXPECT_LE(m_rows.made, mostCells());
    EXPECT_LE(cellsOwned(), mostCells());
    expectRowsInSightShown();
    EXPECT_FALSE(m_table->cellAt(0, ManyRows::kRows - 1)) << "a row far out of sight has no cell";

    EXPECT_LE(wheelAllTheWay(-1), mostCells()) << "on the way down";
    ASSERT_EQ(m_table->contentOffset(), m_table->maximumOffset());
    EXPECT_LE(m_rows.made, mostCells()) << "cells of rows scrolled away are reused";
    expectRowsInSightShown();
    EXPECT_FALSE(m_table->cellAt(0, 0));

    TableViewCell* last = m_table->cellAt(0, ManyRows::kRows - 1);
    ASSERT_TRUE(last);
    ASSERT_TRUE(WindowPoints::click(last));
    EXPECT_EQ(m_rows.selected, QList<int>{ManyRows::kRows - 1});
}

// The keys reach every row, scrolling them into sight; the current row keeps
// its cell (and Enter opens it) while the wheel takes the sight elsewhere.
TEST_F(LongTableTest, TheKeysReachEveryRow)
{
    auto* before = new QPushButton(QStringLiteral("前"), &m_window);
    before->setGeometry(0, 20, 60, 40);
    before->show();
    m_window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    before->setFocus();
    WindowPoints::pressKey(&m_window, Qt::Key_Tab);
    ASSERT_TRUE(m_table->hasFocus());
    EXPECT_EQ(m_table->currentRow(), qMakePair(0, 0)) << "Tab stands on the first row";

    WindowPoints::pressKey(&m_window, Qt::Key_End);
    const int lastRow = ManyRows::kRows - 1;
    EXPECT_EQ(m_table->currentRow(), qMakePair(0, lastRow));
    EXPECT_EQ(m_table->contentOffset(), m_table->maximumOffset());
    ASSERT_TRUE(m_table->cellAt(0, lastRow));
    EXPECT_TRUE(m_table->cellAt(0, lastRow)->isCurrent());
    expectRowsInSightShown();
    WindowPoints::pressKey(&m_window, Qt::Key_Up);
    EXPECT_EQ(m_table->currentRow(), qMakePair(0, lastRow - 1));
    EXPECT_FALSE(m_table->cellAt(0, lastRow)->isCurrent());
    EXPECT_TRUE(m_table->cellAt(0, lastRow - 1)->isCurrent());

    EXPECT_LE(wheelAllTheWay(1), mostCells()) << "on the way up";
    ASSERT_EQ(m_table->contentOffset(), QPoint(0, 0));
    expectRowsInSightShown();
    ASSERT_TRUE(m_table->cellAt(0, lastRow - 1)) << "the current row keeps its cell out of sight";
    EXPECT_TRUE(m_table->cellAt(0, lastRow - 1)->isCurrent());
    WindowPoints::pressKey(&m_window, Qt::Key_Return);
    EXPECT_EQ(m_rows.selected, QList<int>{lastRow - 1});

    WindowPoints::pressKey(&m_window, Qt::Key_Down);
    EXPECT_EQ(m_table->currentRow(), qMakePair(0, lastRow))
        << "the keys go on from the current row";
    EXPECT_EQ(m_table->contentOffset(), m_table->maximumOffset());
    WindowPoints::pressKey(&m_window, Qt::Key_Home);
    EXPECT_EQ(m_table->currentRow(), qMakePair(0, 0));
    EXPECT_EQ(m_table->contentOffset(), QPoint(0, 0));
    EXPECT_FALSE(m_table->cellAt(0, lastRow)) << "the row left behind gave its cell back";
}

// Rows that come into sight after the appearance changed, their cells made
// or reused, show its colours.
TEST_F(LongTableTest, RowsScrolledInShowTheAppearanceOfNow)
{
    Appearance night = Appearance::standard();
    night.cell = QColor(0x1C, 0x22, 0x28);
    Appearance::set(night);
    wheelAllTheWay(-1);
    TableViewCell* last = m_table->cellAt(0, ManyRows::kRows - 1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->palette().color(QPalette::Window), night.cell);
    // Away from the row's number, as the window shows it.
    EXPECT_EQ(m_window.grab().toImage().pixelColor(WindowPoints::inWindow(last, QPoint(300, 22))),
              night.cell);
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
