/*
 * Sets up a signed-in user's home screen in a shown window, with helpers that click through
 * WindowPoints at points of the window. SetUp makes animations instant, signs in a new numbered
 * user, makes the window active and keeps the home screen in m_home. installSubject writes a bank
 * and its pictures into a new subject folder, then closes and reopens the database so the screens
 * read that bank. TearDown puts night mode, font size and animation speed back.
 */
#pragma once

#include "bank/DAO.h"
#include "bank/DatabaseManager.h"
#include "engine/ExamModel.h"
#include "platform/AlertView.h"
#include "platform/Animations.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "screens/MainViewController.h"
#include "shell/AppDelegate.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestBank.h"
#include "tests/support/WindowPoints.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

// The home screen of a signed-in user in a shown window, on a bank built for
// the test; everything is pressed at points of the window.
class SweptHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        Animations::setInstant(true);
        // The counter persists across tests in the run, giving names points1, points2 and so on,
        // so each test signs in a user not used before.
        static int user = 0;
        m_signIn =
            std::make_unique<TestSignIn>(m_app, [this](const std::shared_ptr<Session>& session) {
                return new MainViewController(session, m_app);
            });
        m_app.setLoginScreenFactory([] { return new ViewController; });
        m_app.didFinishLaunching();
        m_signIn->as(QStringLiteral("points%1").arg(++user));
        // Makes this window the active one, so key presses such as the sweep's Tab go to it.
        QApplication::setActiveWindow(window());
        // Right after sign-in the home screen must be on top; the ASSERT stops SetUp otherwise,
        // leaving m_home null.
        m_home = qobject_cast<MainViewController*>(top());
        ASSERT_TRUE(m_home);
    }
    void TearDown() override
    {
        // Night mode goes back to off and the font size to 14.0, in case a test changed them
        // through m_app.
        m_app.setIsNightOn(false);
        m_app.setCommonFontSize(14.0f);
        Animations::setInstant(false);
    }

    NavigationController* stack() const { return m_app.window()->rootViewController(); }
    ViewController* top() const { return stack()->topViewController(); }
    Window* window() const { return m_app.window(); }
    Session& session() const { return m_signIn->session(); }

    // Makes a subject current and installs its bank, pictures included.
    void installSubject(const BankContent& content)
    {
        // Each call saves a new folder, points_bank1, points_bank2 and so on, so a bank never
        // overwrites one written earlier in the run.
        static int folder = 0;
        DBPathModel& settings = session().dbModel();
        settings.saveCurrentDBPath(QStringLiteral("points_bank%1").arg(++folder));
        settings.saveDBName(QStringLiteral("药学专业知识（一）"));
        // The path is read only after the folder and name are saved.
        const QString path = session().DBPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        TestBank::write(content, path);
        QDir().mkpath(session().imgPath());
        for (const ImageFile& image : content.images)
            QFile::copy(image.path, QDir(session().imgPath()).filePath(image.name));
        // The old connection is closed first, so openBank opens the file just written.
        session().databaseManager().closeDataBase();
        ASSERT_TRUE(DAO(session().databaseManager()).openBank());
    }
    void tapMenuRow(int row)
    {
        ASSERT_TRUE(WindowPoints::click(m_home->settingBtn()));
        // Presses the 更多功能 tab on every call, even when it is already shown, then the row. The
        // menu is not scrolled first.
        ASSERT_TRUE(WindowPoints::click(m_home->settingView()->settingTableView()->cellAt(0, row)));
    }
    void pressAlertButton(int index)
    {
        const QList<AlertView*> alerts = AlertView::visibleAlerts(window());
        ASSERT_FALSE(alerts.isEmpty());
        ASSERT_TRUE(WindowPoints::click(alerts.last()->button(index)));
    }
    // Waits until the screen on top has its list and no busy overlay.
    void waitUntilLoaded()
    {
        // The overlay is looked up once. With no overlay the wait ends at once; otherwise the test
        // waits up to 10000 ms for it to hide.
        const auto* overlay = top()->view()->findChild<QWidget*>(QStringLiteral("busyOverlay"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay || !overlay->isVisible(); }, 10000));
    }

    // Saves the window into ORVANE_SCREENSHOT_DIR, when it is set.
    void screenshot(const QString& name) const { Screenshot::save(window(), name); }

    AppDelegate m_app;
    std::unique_ptr<TestSignIn> m_signIn;
    // Set by SetUp from the top of the stack; the stack owns it.
    MainViewController* m_home = nullptr;
};
