/*
 * Drives the shell's widgets and application delegate under GoogleTest on a live Qt event loop.
 * Each test builds its own objects and checks results that can be seen: frames, spinner state,
 * overlays, the navigation stack, window state and files written to disk. Screens are wrapped in a
 * NavigationController and shown before they are inspected, and delegate tests launch with
 * didFinishLaunching before they look at its window. Work that finishes later is awaited with
 * waitUntil. The update test reaches a local ServerProcess through an environment variable, and
 * the crash test forks so that the deliberate signal ends only a child.
 */
#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UpdateChecker.h"
#include "shell/AppDelegate.h"
#include "shell/BaseViewController.h"
#include "shell/CrashReporter.h"
#include "shell/FirstPaint.h"
#include "shell/FrameHelpers.h"
#include "shell/IndicatorView.h"
#include "shell/KeyboardFollower.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WindowPoints.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(FrameHelpersTest, BottomMovesKeepingSize)
{
    QWidget view;
    view.setGeometry(10, 20, 100, 30);
    // bottom is the frame's y plus its height: 20 + 30 = 50.
    EXPECT_EQ(bottom(&view), 50);
    // setBottom moves the frame so its bottom edge lands on 200 and leaves the size alone: y
    // becomes 200 − 30 = 170 and x stays at 10.
    setBottom(&view, 200);
    EXPECT_EQ(view.geometry(), QRect(10, 170, 100, 30));
}

TEST(IndicatorViewTest, SpinnersShareOneStageCounter)
{
    IndicatorView first, second;
    first.resize(30, 30);
    // The counter is static and shared by every spinner, so the test measures from its value now;
    // earlier tests may already have moved it.
    const quint64 before = IndicatorView::stage();
    first.startAnimating();
    // A second start on a spinner that is already running still advances the counter, so two
    // starts of the first and one of the second add three.
    first.startAnimating();
    second.startAnimating();
    EXPECT_EQ(IndicatorView::stage(), before + 3);
    EXPECT_TRUE(first.isAnimating());
    first.grab(); // a redraw turns the fan by one spoke
    EXPECT_EQ(IndicatorView::stage(), before + 4);
    first.stopAnimating();
    EXPECT_FALSE(first.isAnimating());
    // Stopping also hides the spinner.
    EXPECT_TRUE(first.isHidden());
    // Spoke ends lie on circles of radius h/2 and h/4 around the centre.
    const QPointF outer = first.pointOnOuterCirecleWithAngel(0);
    // With a 30 by 30 view the centre is (15, 15): angle 0 on the outer circle sits 15 to the
    // right at (30, 15), and 5 on the inner circle sits 7.5 straight below at (15, 22.5). The
    // inner point is compared with a tolerance because its trigonometry isn't exact.
    const QPointF inner = first.pointOnInnerCirecleWithAngel(5);
    EXPECT_DOUBLE_EQ(outer.x(), 30.0);
    EXPECT_DOUBLE_EQ(outer.y(), 15.0);
    EXPECT_NEAR(inner.x(), 15.0, 1e-9);
    EXPECT_NEAR(inner.y(), 22.5, 1e-9);
}

TEST(BaseViewControllerTest, BusyOverlayComesOnceAndGoes)
{
    auto* screen = new BaseViewController;
    screen->setTitle(QStringLiteral("测试"));
    NavigationController navigation(screen);
    navigation.show();
    screen->hideProgress(); // nothing to hide yet
    EXPECT_FALSE(screen->backView()->isVisible());
    // Showing twice must not stack a second overlay; the count of children named busyOverlay below
    // confirms there is only one.
    screen->showProgress();
    screen->showProgress();
    EXPECT_TRUE(screen->backView()->isVisible());
    EXPECT_TRUE(screen->indicatorView()->isAnimating());
    EXPECT_EQ(screen->view()->findChildren<QWidget*>(QStringLiteral("busyOverlay")).size(), 1);
    // childAt returns the topmost child under the point, so getting backView there shows that the
    // overlay lies above the screen's content.
    EXPECT_EQ(screen->view()->childAt(160, 300), screen->backView())
        << "the overlay takes the touches";
    screen->hideProgress();
    EXPECT_FALSE(screen->backView()->isVisible());
    EXPECT_FALSE(screen->indicatorView()->isAnimating());
}

TEST(BaseViewControllerTest, BackButtonPopsTheScreen)
{
    NavigationController navigation(new BaseViewController);
    navigation.show();
    auto* second = new BaseViewController;
    // Pushing a second screen gives it a back button in its left bar slot.
    navigation.pushViewController(second);
    EXPECT_EQ(navigation.topViewController(), second);
    auto* back = qobject_cast<QPushButton*>(second->leftBarItem());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->objectName(), QStringLiteral("backButton"));
    EXPECT_EQ(back->geometry(), QRect(15, 25, 38, 38));
    // The assertion stops the test if WindowPoints could not deliver the click; a delivered click
    // pops the second screen and leaves the root alone on the stack.
    ASSERT_TRUE(WindowPoints::click(back));
    EXPECT_EQ(navigation.viewControllers().size(), 1);
}

TEST(AppDelegateTest, ImageOverlayIsReusedAndClosesOnTap)
{
    AppDelegate app;
    // didFinishLaunching is the call that registers this delegate as the current one.
    app.didFinishLaunching();
    EXPECT_EQ(AppDelegate::currentAppDelegate(), &app);
    QPixmap small(40, 30);
    small.fill(Qt::red);
    app.showimage(small);
    QScrollArea* overlay = app.imageOverlay();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    auto* button = qobject_cast<QPushButton*>(overlay->widget());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->size(), QSize(320, 568)) << "a small picture: the button covers the window";

    QPixmap large(1000, 300);
    large.fill(Qt::blue);
    // The button takes the larger of picture and window in each dimension: 40 by 30 against 320 by
    // 568 gives 320 by 568, and 1000 by 300 gives 1000 by 568, while the icon keeps the picture's
    // own size.
    app.showimage(large);
    // A second picture reuses the same overlay instead of building another.
    EXPECT_EQ(app.imageOverlay(), overlay);
    EXPECT_EQ(button->size(), QSize(1000, 568));
    EXPECT_EQ(button->iconSize(), QSize(1000, 300));

    // A tap on the button, here near its corner, hides the overlay.
    ASSERT_TRUE(WindowPoints::click(button, QPoint(5, 5)));
    EXPECT_FALSE(overlay->isVisible());
}

// Another start of the application asks for the window.
TEST(AppDelegateTest, BringingTheWindowForwardRestoresItKeepingItsOtherState)
{
    AppDelegate app;
    EXPECT_FALSE(app.bringWindowForward()) << "no window before the launch";
    app.didFinishLaunching();
    Window* window = app.window();
    // Another window is made active first, so the final wait proves that the main window won the
    // keyboard back rather than keeping it all along.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    // The window is minimized on top of maximized: bringing it forward must drop only the
    // minimized flag.
    window->setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    ASSERT_TRUE(window->isMinimized());
    EXPECT_TRUE(app.bringWindowForward());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isMaximized());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << "it takes the keyboard";
}

TEST(FirstPaintTest, WorkWaitsForAPaintedWindowAndRunsInOrder)
{
    QStringList ran;
    QObject owner;
    auto* gone = new QObject;
    // Work is queued against an owner. Deleting an owner before the window paints drops its entry,
    // so only the two entries of the living owner run, in the order given.
    FirstPaint::afterFirstPaint(&owner, [&] { ran << QStringLiteral("first"); });
    FirstPaint::afterFirstPaint(gone, [&] { ran << QStringLiteral("of a gone owner"); });
    FirstPaint::afterFirstPaint(&owner, [&] { ran << QStringLiteral("second"); });
    delete gone;
    QWidget window;
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return ran.size() >= 2; }));
    // One more event pass after the wait gives any stray work, such as that of the deleted owner,
    // a chance to run before the list is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

    FirstPaint::afterFirstPaint(&owner, [&] { ran << QStringLiteral("later"); });
    EXPECT_EQ(ran.size(), 2) << "work given after the pass still waits for the next turn";
    ASSERT_TRUE(waitUntil([&] { return ran.size() == 3; }));
}

TEST(KeyboardFollowerTest, RemembersTheFirstFrameUntilTheKeyboardHides)
{
    QWidget table;
    table.setGeometry(0, 64, 320, 504);
    // setup hooks the table to keyboard notifications posted on the default NotificationCenter.
    KeyboardFollower::setup(&table);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    const QVariantMap keyboard{{QString::fromLatin1(KeyboardFollower::kKeyboardHeight), 216}};
    center.post(QString::fromLatin1(KeyboardFollower::kWillShow), nullptr, keyboard);
    // The new height is the remembered height minus the keyboard plus 44: 504 − 216 + 44 = 332;
    // the top and the width stay put.
    EXPECT_EQ(table.geometry(), QRect(0, 64, 320, 504 - 216 + 44));
    // The second show gives 504 − 100 + 44 = 448, not 332 − 100 + 44, because the height comes
    // from the frame saved at the first show.
    center.post(QString::fromLatin1(KeyboardFollower::kWillShow), nullptr,
                {{QString::fromLatin1(KeyboardFollower::kKeyboardHeight), 100}});
    EXPECT_EQ(table.geometry(), QRect(0, 64, 320, 504 - 100 + 44))
        << "measured from the first frame";
    center.post(QString::fromLatin1(KeyboardFollower::kWillHide));
    // Hiding gives back the frame saved at the first show.
    EXPECT_EQ(table.geometry(), QRect(0, 64, 320, 504));
}

TEST(AppDelegateTest, TheLaunchRecordsAnOfferedBuildAsKnownOnceShown)
{
    // The running build, 0.1.0, is older than the published 0.3.0, so the local server has an
    // update to offer; the delegate learns its address from the environment set before it is made.
    ServerProcess server;
    ASSERT_TRUE(server.isRunning());
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    ASSERT_TRUE(server.publishVersion(QStringLiteral("0.3.0")));
    qputenv("ORVANE_CATALOGUE_URL", server.url().toUtf8());
    AppDelegate app;
    app.setLoginScreenFactory([] { return new ViewController; });
    app.didFinishLaunching();
    // The offer shows as an alert in the main window, and only after that is the offered version
    // expected to become the known one, within three seconds.
    ASSERT_TRUE(waitUntil([&] { return !AlertView::visibleAlerts(app.window()).isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return app.updateChecker()->knownVersion() == u"0.3.0"; }, 3000));
}

TEST(AppDelegateTest, SignOutPresentsTheLoginScreenAndSignInReplacesBoth)
{
    AppDelegate app;
    int logins = 0;
    // The factory counts its calls so the test can tell how many login screens have been built.
    app.setLoginScreenFactory([&] {
        ++logins;
        auto* login = new ViewController;
        login->setTitle(QStringLiteral("登录"));
        return login;
    });
    app.setHomeScreenFactory([] {
        auto* home = new ViewController;
        home->setTitle(QStringLiteral("Orvane"));
        return home;
    });
    app.didFinishLaunching();
    app.showHomeScreen();
    app.showLoginScreen();
    // Signing out presents the login screen over the home screen instead of replacing the root.
    NavigationController* presented = app.window()->presentedViewController();
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->topViewController()->title(), QStringLiteral("登录"));
    EXPECT_EQ(logins, 2);
    // Signing in dismisses the presented login stack and leaves the home screen on top of the root
    // stack.
    app.showHomeScreen();
    EXPECT_FALSE(app.window()->presentedViewController());
    EXPECT_EQ(app.window()->rootViewController()->topViewController()->title(),
              QStringLiteral("Orvane"));
}

TEST(CrashReporterTest, ACrashLeavesAReport)
{
    QTemporaryDir dir;
    // Forking keeps the deliberate crash in a child, so the test process survives.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CrashReporter::install(dir.path());
        std::raise(SIGSEGV);
        // The raised signal should end the child, and _exit runs only if it doesn't. Like the
        // signal, _exit skips destructors, so the child never removes the temporary directory that
        // the parent still reads.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WIFSIGNALED confirms that the child died by the signal: the reporter writes its file and
    // still lets the crash end the process.
    EXPECT_TRUE(WIFSIGNALED(status));
    const QStringList reports = QDir(dir.path()).entryList({QStringLiteral("crash-*.txt")});
    ASSERT_EQ(reports.size(), 1);
    QFile report(QDir(dir.path()).filePath(reports.first()));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // Signal 11 is the number of SIGSEGV on Linux.
    EXPECT_TRUE(report.readAll().startsWith("Orvane crashed with signal 11"));
}

} // namespace
