#pragma once

#include "platform/ViewController.h"
#include "platform/Window.h"
#include "workspace/DisplaySettings.h"

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <functional>
#include <memory>

class UpdateChecker;
struct UpdateOffer;

// The application context: the window, the display settings every question
// screen reads, the full-screen image overlay, and the launch sequence.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    using ScreenFactory = std::function<ViewController*()>;

    AppDelegate();
    ~AppDelegate() override;

    // The running application's delegate.
    static AppDelegate* currentAppDelegate();

    // The screens the shell opens without knowing them: registered at start-up.
    void setLoginScreenFactory(ScreenFactory factory) { m_loginScreen = std::move(factory); }
    void setHomeScreenFactory(ScreenFactory factory) { m_homeScreen = std::move(factory); }
    // 使用帮助, which F1 opens over whatever screen is on top.
    void setHelpScreenFactory(ScreenFactory factory) { m_helpScreen = std::move(factory); }

    // Whether a launch reaches out to the network: a preview does not.
    enum class Network { Online, Offline };

    // Launch: window with the login screen, crash reports and, online, the
    // reachability watch and the update check. Nothing here blocks or fails
    // the launch.
    void didFinishLaunching(Network network = Network::Online);

    // A new stack with the home screen replaces whatever the window shows.
    void showHomeScreen();
    // The login screen in a new stack over the window's content (signing
    // out). Where no login screen is registered (a preview's one account),
    // signing out ends the application.
    void showLoginScreen();
    // 使用帮助 pushed on the stack on top, unless it is on top already.
    void showHelp();

    // The window's icon: the desktop entry's.
    static QIcon applicationIcon();

    // The launch's update check: a newer build is offered once, then known.
    // None on an offline launch: updateChecker() is null and checkUpdate does nothing.
    void checkUpdate();
    void updateMethod(const UpdateOffer& offer);
    UpdateChecker* updateChecker() const { return m_updateChecker; }

    Window* window() const { return m_window.get(); }
    // Restores the window when minimized and brings it over the others, with
    // the keyboard focus (another start of the application asked for it).
    // False when there is no window yet.
    bool bringWindowForward();
    // Closes the window and every screen in it; call it while the models the
    // screens show still live.
    void closeWindow();

    // Each user keeps their own display settings: the launch starts from the
    // defaults and a sign-in brings the user's stored ones.
    void applyDisplaySettings(const DisplaySettings& settings);
    float commonFontSize() const { return m_commonFontSize; }
    void setCommonFontSize(float size) { m_commonFontSize = size; }
    bool isNightOn() const { return m_isNightOn; }
    // Every screen turns dark or light at once.
    void setIsNightOn(bool on);

    void showimage(const QPixmap& image);
    void dismissImage();
    QScrollArea* imageOverlay() const { return m_backView; }

protected:
    // Escape, Backspace and Alt+← close the picture shown full screen.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startReachabilityWatch();
    void followInputPanel();
    QScrollArea* backView();
    QPushButton* imgBtn();

    std::unique_ptr<Window> m_window;
    float m_commonFontSize = float(DisplaySettings::kDefaultFontSize);
    bool m_isNightOn = false;
    ScreenFactory m_loginScreen;
    ScreenFactory m_homeScreen;
    ScreenFactory m_helpScreen;
    QPointer<QScrollArea> m_backView;
    QPointer<QPushButton> m_imgBtn;
    QPointer<QWidget> m_focusBeforeImage;
    UpdateChecker* m_updateChecker = nullptr;
};
