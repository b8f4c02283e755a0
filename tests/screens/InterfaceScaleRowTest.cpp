/*
 * Checks the interface-scale row on the settings screen opened from the home menu. Each press
 * moves the shown percent by 25 between 100 and 300 and writes it to the preferences file at once.
 * The restart notice shows while the kept value differs from the scale this run started with.
 */
#include "tests/screens/SignedInHome.h"

#include "screens/ApplicationSettingViewController.h"
#include "shell/InterfaceScale.h"
#include "workspace/AppFolders.h"

#include <QSettings>

namespace {

// 界面缩放 on the 软件设置 screen: kept for the whole application at once,
// with the notice while the kept scale is not the one this run started with.
class InterfaceScaleRowTest : public SignedInHome {
protected:
    void SetUp() override
    {
        // Each test starts with no choice kept.
        QSettings(AppFolders::preferencesFile(), QSettings::IniFormat)
            .remove(QStringLiteral("interface"));
        // The kept choice is cleared before the base setup and before the screen opens, so the row
        // is built from no stored value and shows 100%.
        SignedInHome::SetUp();
        pressMenuRow(2);
        // If the screen on top is not the settings controller, ASSERT_TRUE ends the fixture before
        // m_row is read through a null pointer.
        m_settings = qobject_cast<ApplicationSettingViewController*>(top());
        ASSERT_TRUE(m_settings);
        m_row = m_settings->scaleRow();
    }

    std::optional<int> kept() const
    {
        return InterfaceScale::storedPercent(AppFolders::preferencesFile());
    }

    ApplicationSettingViewController* m_settings = nullptr;
    InterfaceScaleRow* m_row = nullptr;
};

TEST_F(InterfaceScaleRowTest, AStepIsKeptAndWaitsForTheNextStart)
{
    // Asserted rather than expected, because the notice checks below assume this run started at
    // 100%.
    ASSERT_EQ(InterfaceScale::percentInEffect(), 100);
    EXPECT_EQ(m_row->percentLbl()->text(), u"100%");
    EXPECT_FALSE(m_row->noticeLbl()->isVisible());

    press(m_row->largerBtn());
    EXPECT_EQ(m_row->percentLbl()->text(), u"125%");
    EXPECT_EQ(kept(), 125);
    EXPECT_TRUE(m_row->noticeLbl()->isVisible());
    EXPECT_EQ(m_row->noticeLbl()->text(), u"重新启动后生效");
    screenshot(QStringLiteral("app-settings-scale-notice.png"));

    // Back to the scale in effect: nothing waits for a restart.
    press(m_row->smallerBtn());
    EXPECT_EQ(kept(), 100);
    EXPECT_FALSE(m_row->noticeLbl()->isVisible());
}

TEST_F(InterfaceScaleRowTest, TheStepsEndAtOneAndThreeTimes)
{
    press(m_row->smallerBtn());
    EXPECT_EQ(alertText(), u"提示|最小缩放为100%");
    // Dismissing the minimum alert lets the empty alertText check after the eight presses show
    // that none of them raised one.
    pressAlertButton(0);
    EXPECT_EQ(m_row->percentLbl()->text(), u"100%");

    // From 100, eight steps of 25 reach 300 exactly (100 + 8 × 25). So the next press is the first
    // one past the maximum.
    for (int step = 0; step < 8; ++step)
        press(m_row->largerBtn());
    EXPECT_EQ(m_row->percentLbl()->text(), u"300%");
    EXPECT_EQ(kept(), 300);
    EXPECT_TRUE(alertText().isEmpty());
    press(m_row->largerBtn());
    EXPECT_EQ(alertText(), u"提示|最大缩放为300%");
    EXPECT_EQ(kept(), 300);
}

TEST_F(InterfaceScaleRowTest, TheScreenOpensOnTheKeptStep)
{
    // The value is written behind the screen's back. Going home and reopening builds a new
    // controller that reads 175, which differs from the 100 in effect, so the notice shows.
    InterfaceScale::storePercent(AppFolders::preferencesFile(), 175);
    backHome();
    pressMenuRow(2);
    auto* settings = qobject_cast<ApplicationSettingViewController*>(top());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->scaleRow()->percentLbl()->text(), u"175%");
    EXPECT_TRUE(settings->scaleRow()->noticeLbl()->isVisible());
}

} // namespace
