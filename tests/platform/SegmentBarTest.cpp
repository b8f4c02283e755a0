// The tab bar of the home screen and of the answer card: where its tabs,
// dividers and line sit, and what a press at a point of the window does.
#include "platform/SegmentBar.h"
#include "platform/Animations.h"
#include "platform/ImageButton.h"
#include "tests/support/WindowPoints.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

SegmentBar::Look look()
{
    return {QPixmap(),
            TextStyle::Row,
            QColor(0x70, 0x70, 0x70),
            QColor(0x00, 0x5E, 0xBA),
            QColor(128, 128, 128, 128),
            QColor(0x00, 0x7A, 0xFF)};
}

const QStringList kTitles{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")};

struct Layout {
    const char* what;
    qreal pitch;
    int height;
    QRect tabs[3];
    QRect lines[3];
};

// The frames the two bars had when each screen built its own.
const Layout kLayouts[] = {
    {"home: thirds of 320 points, 37 high",
     320.0 / 3,
     37,
     {QRect(0, 0, 106, 37), QRect(107, 0, 106, 37), QRect(214, 0, 106, 37)},
     {QRect(0, 34, 107, 2), QRect(107, 34, 106, 2), QRect(213, 34, 107, 2)}},
    {"answer card: 107-point tabs, 36 high",
     107,
     36,
     {QRect(0, 0, 107, 36), QRect(108, 0, 106, 36), QRect(215, 0, 106, 36)},
     {QRect(0, 34, 107, 2), QRect(107, 34, 107, 2), QRect(214, 34, 107, 2)}},
};

class SegmentBarTest : public ::testing::Test {
protected:
    void SetUp() override { Animations::setInstant(true); }
    void TearDown() override { Animations::setInstant(false); }
};

TEST_F(SegmentBarTest, TabsAndLineSitWhereTheScreensHadThem)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.what);
        QWidget window;
        window.resize(320, 100);
        SegmentBar bar(kTitles, layout.pitch, layout.height, 34, look(), &window);
        ASSERT_EQ(bar.count(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bar.segment(i)->geometry(), layout.tabs[i]) << "tab " << i;
            bar.select(i);
            EXPECT_EQ(bar.indicator()->geometry(), layout.lines[i]) << "line under tab " << i;
        }
    }
}

TEST_F(SegmentBarTest, APressOnATabReportsItAndTheOwnerSwitches)
{
    QWidget window;
    window.resize(320, 100);
    auto* bar = new SegmentBar(kTitles, 107, 36, 34, look(), &window);
    bar->move(0, 30);
    QList<int> pressed;
    QObject::connect(bar, &SegmentBar::pressed, bar, [&pressed, bar](int index) {
        pressed.append(index);
        bar->select(index);
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(bar->segment(0)->isSelected());
    for (const int tab : {2, 1, 0, 1}) {
        ASSERT_TRUE(WindowPoints::click(bar->segment(tab)));
        EXPECT_EQ(pressed.last(), tab);
        EXPECT_EQ(bar->selectedIndex(), tab);
        for (int other = 0; other < 3; ++other)
            EXPECT_EQ(bar->segment(other)->isSelected(), other == tab) << "tab " << other;
        EXPECT_EQ(bar->indicator()->x(), 107 * tab);
    }
    EXPECT_EQ(pressed, QList<int>({2, 1, 0, 1}));
    // The divider between the first two tabs belongs to neither.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(107, 30 + 18));
    EXPECT_EQ(pressed.size(), 4);
}

} // namespace
