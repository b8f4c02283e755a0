// 界面缩放 offers only the steps whose window fits the screen the window is
// on: a 1800-pixel desk monitor has room for every step, a 700-pixel laptop
// screen beside it for 100 % alone (125 % makes the window 710 pixels tall,
// its frame besides). The screens are tests/screens/screens.json.
#include "platform/FocusChain.h"
#include "screens/ApplicationSettingViewController.h"
#include "shell/InterfaceScale.h"
#include "tests/screens/SignedInHome.h"
#include "tests/support/WindowPoints.h"
#include "workspace/AppFolders.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QSettings>
#include <QWindow>

namespace {

class ScaleFitTest : public SignedInHome {
protected:
    void SetUp() override
    {
        QSettings(AppFolders::preferencesFile(), QSettings::IniFormat)
            .remove(QStringLiteral("interface"));
        ASSERT_EQ(QGuiApplication::screens().size(), 2)
            << "run by ctest, on the screens of tests/screens/screens.json";
        SignedInHome::SetUp();
    }

    // Puts the window on the named screen, as a person dragging it there.
    void moveTo(const char* name)
    {
        QScreen* target = nullptr;
        for (QScreen* screen : QGuiApplication::screens())
            target = screen->name() == QLatin1String(name) ? screen : target;
        ASSERT_TRUE(target);
        window()->windowHandle()->setScreen(target);
        window()->move(target->geometry().topLeft() + QPoint(20, 0));
        QCoreApplication::processEvents();
        ASSERT_EQ(window()->screen(), target);
    }
    InterfaceScaleRow* openRow()
    {
        pressMenuRow(2);
        auto* settings = qobject_cast<ApplicationSettingViewController*>(top());
        return settings ? settings->scaleRow() : nullptr;
    }
    std::optional<int> kept() const
    {
        return InterfaceScale::storedPercent(AppFolders::preferencesFile());
    }
};

TEST_F(ScaleFitTest, OnALaptopScreenOnlyTheStepsThatFitAreOffered)
{
    moveTo("laptop");
    InterfaceScaleRow* row = openRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->percentLbl()->text(), u"100%");
    EXPECT_FALSE(row->largerBtn()->isEnabled()) << "125% does not fit a 700-pixel screen";
    EXPECT_TRUE(row->limitLbl()->isVisible());
    EXPECT_EQ(row->limitLbl()->text(), u"125%–300%：窗口高于屏幕，不可选");
    EXPECT_EQ(row->largerBtn()->accessibleDescription(), row->limitLbl()->text());
    screenshot(QStringLiteral("scale-laptop.png"));

    press(row->largerBtn());
    EXPECT_EQ(row->percentLbl()->text(), u"100%");
    EXPECT_FALSE(kept()) << "a step the screen has no room for is never kept";
    EXPECT_FALSE(FocusChain::isStop(row->largerBtn())) << "nor reached by Tab";

    // Dragged to the monitor, the window has room for every step.
    moveTo("desk");
    EXPECT_TRUE(row->largerBtn()->isEnabled());
    EXPECT_FALSE(row->limitLbl()->isVisible());
    press(row->largerBtn());
    EXPECT_EQ(row->percentLbl()->text(), u"125%");
    EXPECT_EQ(kept(), 125);
    EXPECT_TRUE(row->noticeLbl()->isVisible()) << "重新启动后生效";
}

// 200 % kept on the monitor, the window now on the laptop screen: the kept
// step shows, the next start would set it aside, and 缩小 comes down to the
// largest step that fits.
TEST_F(ScaleFitTest, AKeptStepTooTallForTheScreenComesDownToOneThatFits)
{
    InterfaceScale::storePercent(AppFolders::preferencesFile(), 200);
    moveTo("laptop");
    InterfaceScaleRow* row = openRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->percentLbl()->text(), u"200%");
    EXPECT_FALSE(row->largerBtn()->isEnabled());
    EXPECT_FALSE(row->noticeLbl()->isVisible()) << "it would not take effect here";
    EXPECT_TRUE(row->limitLbl()->isVisible());

    press(row->smallerBtn());
    EXPECT_EQ(row->percentLbl()->text(), u"100%");
    EXPECT_EQ(kept(), 100);
}

// The window list and the task bar name the screen on top and show the
// desktop entry's icon.
TEST_F(ScaleFitTest, TheWindowNamesTheScreenOnTopAndCarriesItsIcon)
{
    EXPECT_EQ(window()->windowTitle(), u"Orvane");
    pressMenuRow(2);
    EXPECT_EQ(window()->windowTitle(), u"Orvane — 软件设置");
    backHome();
    EXPECT_EQ(window()->windowTitle(), u"Orvane");
    const QIcon icon = window()->windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {48, 64, 128, 256})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    EXPECT_EQ(window()->windowHandle()->icon().availableSizes(), icon.availableSizes());
}

} // namespace
