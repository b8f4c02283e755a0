// What a screen reader learns of the stand-in's controls through Qt's
// accessibility: each one's name, role and state, a row's selection and the
// announcements of an alert region.
#include "platform/AccessibleControls.h"
#include "platform/Announcer.h"
#include "platform/ImageButton.h"
#include "platform/SegmentBar.h"
#include "platform/Switch.h"
#include "platform/TableView.h"
#include "platform/TextMeasure.h"

#include <QAccessible>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

QAccessibleInterface* of(QWidget* control)
{
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(control);
    EXPECT_TRUE(found) << control->metaObject()->className();
    return found;
}

QString nameOf(QWidget* control)
{
    return of(control)->text(QAccessible::Name);
}

TEST(Accessibility, ControlsHaveTheirNamesAndRoles)
{
    QWidget window;
    auto* titled = new ImageButton(&window);
    titled->setText(QStringLiteral("登陆"));
    auto* pictured = new ImageButton(&window);
    pictured->setAccessibleName(QStringLiteral("返回"));
    auto* label = new TextLabel(QStringLiteral("已答 3 题"), &window);
    auto* onOff = new Switch(&window);
    onOff->setAccessibleName(QStringLiteral("夜间模式"));
    auto* bar =
        new SegmentBar({QStringLiteral("所有"), QStringLiteral("答错")}, 80, 37, 34, {}, &window);

    const struct {
        QWidget* control;
        QString name;
        QAccessible::Role role;
    } cases[] = {
        {titled, QStringLiteral("登陆"), QAccessible::PushButton},
        {pictured, QStringLiteral("返回"), QAccessible::PushButton},
        {label, QStringLiteral("已答 3 题"), QAccessible::StaticText},
        {onOff, QStringLiteral("夜间模式"), QAccessible::CheckBox},
        {bar->segment(1), QStringLiteral("答错"), QAccessible::PageTab},
        {bar, QString(), QAccessible::PageTabList},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(nameOf(each.control), each.name) << each.control->metaObject()->className();
        EXPECT_EQ(of(each.control)->role(), each.role) << each.control->metaObject()->className();
    }
}

TEST(Accessibility, StatesFollowTheControls)
{
    QWidget window;
    auto* favourite = new ImageButton(&window);
    favourite->setAccessibleName(QStringLiteral("收藏"));
    auto* onOff = new Switch(&window);
    auto* bar =
        new SegmentBar({QStringLiteral("所有"), QStringLiteral("答错")}, 80, 37, 34, {}, &window);

    EXPECT_FALSE(of(favourite)->state().checked);
    favourite->setSelected(true);
    EXPECT_TRUE(of(favourite)->state().checkable);
    EXPECT_TRUE(of(favourite)->state().checked);

    EXPECT_FALSE(of(onOff)->state().checked);
    onOff->setOn(true);
    EXPECT_TRUE(of(onOff)->state().checked);
    onOff->setEnabled(false);
    EXPECT_TRUE(of(onOff)->state().disabled);

    EXPECT_TRUE(of(bar->segment(0))->state().selected);
    bar->select(1);
    EXPECT_FALSE(of(bar->segment(0))->state().selected);
    EXPECT_TRUE(of(bar->segment(1))->state().selected);
    EXPECT_FALSE(of(bar->segment(1))->state().checkable) << "a tab is selected, not checked";
}

TEST(Accessibility, PressActionPressesTheButton)
{
    QWidget window;
    auto* button = new ImageButton(&window);
    button->setText(QStringLiteral("确认"));
    int presses = 0;
    QObject::connect(button, &QAbstractButton::clicked, &window, [&presses] { ++presses; });
    QAccessibleActionInterface* actions = of(button)->actionInterface();
    ASSERT_TRUE(actions);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 1);
    button->setEnabled(false);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 1) << "a disabled button is not pressed";
}

class Rows : public TableViewDataSource {
public:
    int numberOfRows(TableView*, int) override { return 2; }
    TableViewCell* cellForRow(TableView*, int, int row) override
    {
        auto* cell = new TableViewCell(QStringLiteral("row"));
        new QLabel(row == 0 ? QStringLiteral("阴阳学说") : QStringLiteral("夜间模式"),
                   cell->contentView());
        auto* count = new QLabel(QStringLiteral("<b>12</b> 题"), cell->contentView());
        count->move(0, 20);
        if (row == 1)
            new Switch(cell->contentView());
        return cell;
    }
    void didSelectRow(TableView*, int, int row) override { opened.append(row); }
    QList<int> opened;
};

TEST(Accessibility, TableRowsAreListItemsNamedByTheirText)
{
    QWidget window;
    window.resize(320, 568);
    Rows rows;
    auto* table = new TableView(TableView::Style::Plain, &window);
    table->resize(320, 400);
    table->setDataSource(&rows);
    table->reloadData();
    window.show();

    EXPECT_EQ(of(table)->role(), QAccessible::List);
    TableViewCell* first = table->cellAt(0, 0);
    EXPECT_EQ(of(first)->role(), QAccessible::ListItem);
    EXPECT_EQ(nameOf(first), QStringLiteral("阴阳学说 12 题"));
    auto* onOff = table->cellAt(0, 1)->findChild<Switch*>();
    ASSERT_TRUE(onOff);
    EXPECT_EQ(nameOf(onOff), QStringLiteral("夜间模式 12 题")) << "a switch is named by its row";

    EXPECT_FALSE(of(first)->state().selected);
    table->selectRow(0, 0);
    EXPECT_TRUE(of(first)->state().selected);
    table->deselectRow(0, 0, false);
    EXPECT_FALSE(of(first)->state().selected);

    of(first)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(rows.opened, QList<int>{0});
}

// Each time the watched widget is shown, the name it has then. Qt tells an
// accessibility bridge "object shown" at exactly these moments (on the
// offscreen platform there is no bridge to tell).
class Showings : public QObject {
public:
    explicit Showings(QWidget* watched) : QObject(watched) { watched->installEventFilter(this); }
    QStringList names;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            names.append(static_cast<QWidget*>(watched)->accessibleName());
        return false;
    }
};

TEST(Accessibility, AnnouncementsShowAnAlertRegionAnew)
{
    QWidget window;
    window.resize(320, 568);
    auto* content = new QWidget(&window);
    window.show();
    EXPECT_EQ(Announcer::lastAnnouncement(content), QString());

    Announcer::announce(content, QStringLiteral("第1题 / 共10题"));
    const auto regions = window.findChildren<QWidget*>(QStringLiteral("accessibleAnnouncement"));
    ASSERT_EQ(regions.size(), 1);
    QWidget* region = regions.first();
    QAccessibleInterface* reader = of(region);
    EXPECT_EQ(reader->role(), QAccessible::AlertMessage);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("第1题 / 共10题"));
    EXPECT_TRUE(region->isVisible());
    EXPECT_TRUE(region->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(region->focusPolicy(), Qt::NoFocus);

    Showings showings(region);
    Announcer::announce(content, QStringLiteral("第2题 / 共10题"));
    Announcer::announce(content, QStringLiteral("正确答案：C 答题正确"));
    EXPECT_EQ(showings.names, QStringList({QStringLiteral("第2题 / 共10题"),
                                           QStringLiteral("正确答案：C 答题正确")}))
        << "each announcement shows the region anew, already named";
    EXPECT_EQ(Announcer::lastAnnouncement(content), QStringLiteral("正确答案：C 答题正确"));
    EXPECT_EQ(window.findChildren<QWidget*>(QStringLiteral("accessibleAnnouncement")).size(), 1)
        << "one region a window";
}

} // namespace
