/*
 * Tests that font size and night mode, changed on the settings screen, are stored per user and
 * come back at sign-in after a restart on the same folders. restart hides the fixture's window and
 * launches a second AppDelegate with its own TestSignIn, which starts on a bare login screen. The
 * default font size is 14, and each press of the larger button adds one: two presses give 16,
 * three give 17, four give 18. A settings file holding values it cannot mean gives the defaults.
 */
#include "tests/screens/SignedInHome.h"

#include "accounts/screens/SignIn.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "screens/ApplicationSettingViewController.h"
#include "workspace/AppFolders.h"
#include "workspace/DBPathModel.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {

// The user's font size and night mode outlive the run: a later start of the
// application, with the same folders, brings them back when the user signs in.
class DisplaySettingsTest : public SignedInHome {
protected:
    void SetUp() override
    {
        SignedInHome::SetUp();
        // The user's name is kept so the test can sign back in on the restarted application.
        m_user = session().userName();
    }

    // Quits the running window and starts again on the same folders, showing the login screen.
    void restart()
    {
        // The first window is only hidden; the fixture still owns its application.
        m_app.window()->hide();
        m_restarted = std::make_unique<AppDelegate>();
        m_restartedSignIn = std::make_unique<TestSignIn>(
            *m_restarted, [this](const std::shared_ptr<Session>& session) {
                // Each signed-in session on the restarted application gets a main view built on
                // that application.
                return new MainViewController(session, *m_restarted);
            });
        m_restarted->setLoginScreenFactory([] { return new ViewController; });
        // The login screen factory is set before launching, so the launch shows the bare login
        // screen.
        m_restarted->didFinishLaunching();
    }

    void signIn(const QString& account) { m_restartedSignIn->as(account); }

    // Changes the settings on the 软件设置 screen: `larger` steps up, then night mode on.
    void changeInSettingsScreen(int larger)
    {
        pressMenuRow(2);
        auto* settings = qobject_cast<ApplicationSettingViewController*>(top());
        ASSERT_TRUE(settings);
        for (int step = 0; step < larger; ++step)
            press(settings->addBtn());
        // Night mode starts off, so one press turns it on.
        press(settings->modeSwitch());
        backHome();
    }

    QString m_user;
    std::unique_ptr<AppDelegate> m_restarted;
    std::unique_ptr<TestSignIn> m_restartedSignIn;
};

TEST_F(DisplaySettingsTest, TheUsersChoiceIsBackAfterARestart)
{
    changeInSettingsScreen(2);
    ASSERT_EQ(m_app.commonFontSize(), 16.0f);
    ASSERT_TRUE(m_app.isNightOn());

    restart();
    // The restarted application shows the defaults until a user signs in.
    EXPECT_EQ(m_restarted->commonFontSize(), 14.0f) << "nobody is signed in yet";
    EXPECT_FALSE(m_restarted->isNightOn());
    signIn(m_user);
    EXPECT_EQ(m_restarted->commonFontSize(), 16.0f);
    EXPECT_TRUE(m_restarted->isNightOn());

    // The settings screen opens on what came back.
    auto* settings =
        new ApplicationSettingViewController(m_restartedSignIn->signIn().session(), *m_restarted);
    m_restarted->window()->rootViewController()->pushViewController(settings);
    EXPECT_EQ(settings->countFontLbl()->text(), u"16");
    EXPECT_TRUE(settings->modeSwitch()->isOn());
}

TEST_F(DisplaySettingsTest, AnotherUserOnTheSameMachineKeepsTheirOwn)
{
    changeInSettingsScreen(3);
    restart();
    signIn(QStringLiteral("display_second"));
    EXPECT_EQ(m_restarted->commonFontSize(), 14.0f);
    EXPECT_FALSE(m_restarted->isNightOn());

    signIn(m_user);
    EXPECT_EQ(m_restarted->commonFontSize(), 17.0f);
    EXPECT_TRUE(m_restarted->isNightOn());
    signIn(QStringLiteral("display_second"));
    EXPECT_EQ(m_restarted->commonFontSize(), 14.0f) << "the first user's choice stays theirs";
    EXPECT_FALSE(m_restarted->isNightOn());
}

TEST_F(DisplaySettingsTest, ValuesTheFileCannotMeanAreTheDefaults)
{
    changeInSettingsScreen(4);
    const QString junkUser = QStringLiteral("display_junk");
    // A user who never changed anything is given a file with an out-of-range size and a
    // non-boolean mode; both must read as defaults.
    QFile file(DBPathModel::settingsFilePath(AppFolders::documents(), junkUser));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ commonFontSize = 99; isNightOn = maybe; }\n");
    file.close();

    restart();
    signIn(m_user);
    // 14 plus four steps gives 18, confirming the first user's own file still reads correctly.
    ASSERT_EQ(m_restarted->commonFontSize(), 18.0f);
    signIn(junkUser);
    EXPECT_EQ(m_restarted->commonFontSize(), 14.0f);
    EXPECT_FALSE(m_restarted->isNightOn());
}

} // namespace
