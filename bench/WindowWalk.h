#pragma once

#include "accounts/screens/SignIn.h"
#include "catalogue/DownLoadModel.h"
#include "platform/NavigationController.h"
#include "platform/ViewController.h"
#include "platform/Window.h"
#include "screens/MainViewController.h"
#include "session/Session.h"
#include "shell/AppDelegate.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The application window with a user signed in on a bank file made
// beforehand, driven at points of the window as a person would: every
// press lands on whatever lies under the point. Timings run from the press
// to the end of the paint that shows the result.
class WindowWalk {
public:
    // Installs bankFile as the bank of the subject folder, which becomes the
    // current subject of user (a fresh one).
    static void install(const QString& user, const QString& folder, const QString& bankFile);
    // Signs user in; the home screen is on show afterwards.
    explicit WindowWalk(const QString& user);
    ~WindowWalk();
    WindowWalk(const WindowWalk&) = delete;
    WindowWalk& operator=(const WindowWalk&) = delete;

    Session& session() const { return *m_signIn->session(); }
    Window* window() const { return m_app.window(); }
    NavigationController* stack() const { return window()->rootViewController(); }
    ViewController* top() const { return stack()->topViewController(); }
    MainViewController* home() const;

    // Presses the control's centre; false when it is hidden or another
    // widget lies over it there.
    bool tap(QWidget* control);
    // Turns the event loop until shown() holds; false after timeoutMs.
    bool waitUntil(const std::function<bool()>& shown, int timeoutMs = 120000);
    // Milliseconds from a press on control until shown() holds and the window
    // is painted; nothing when the press missed or the result never showed.
    std::optional<double> timeTap(QWidget* control, const std::function<bool()>& shown);

    // Waits until the bank's queue has finished what was handed to it (the
    // verdict of a question shown, say), so that the next read does not wait behind it.
    void settleBank();
    // Pops every screen above the home screen and waits until it is settled.
    void backHome();
    // Pops the screen on top and waits until the one below has no busy overlay.
    void back();
    // The home screen's page with the given tab (0 functions, 1 menu, 2 备考).
    bool showTab(int tab);

    // What is on show: the screen on top, its overlay and any alert.
    QString describe() const;

    // The screen has no busy overlay showing.
    static bool settled(ViewController* screen);

private:
    void paint();

    AppDelegate m_app;
    DownLoadModel m_downloads;
    std::unique_ptr<SignIn> m_signIn;
};
