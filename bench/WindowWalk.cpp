/*
 * Drives the real application window so that presses can be timed. install writes a prepared bank
 * file and the subject settings before any sign-in, and the constructor then builds the app
 * delegate, signs the user in and checks that the home screen came up. tap hit-tests a control's
 * centre and clicks it through the window system, waitUntil turns the event loop until a predicate
 * holds, and timeTap combines the two with a forced paint. back, backHome and showTab move between
 * screens, waiting on the busy overlay that settled looks for.
 */
#include "bench/WindowWalk.h"

#include "bank/DAO.h"
#include "platform/AlertView.h"
#include "platform/Animations.h"
#include "platform/ImageButton.h"
#include "workspace/AppFolders.h"
#include "workspace/BankLocation.h"
#include "workspace/Configuration.h"
#include "workspace/DBPathModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

void WindowWalk::install(const QString& user, const QString& folder, const QString& bankFile)
{
    // The settings go under the documents folder, while the bank copy goes to the path
    // BankLocation derives from the caches folder and the subject folder.
    DBPathModel settings(user, AppFolders::documents());
    settings.saveCurrentDBPath(folder);
    settings.saveDBName(QStringLiteral("中医执业医师"));
    const QString installed = BankLocation(AppFolders::caches(), folder).DBPath();
    // QFile::copy neither creates folders nor replaces an existing file, so the folder is made
    // first, and a bank already installed there ends the run.
    QDir().mkpath(QFileInfo(installed).absolutePath());
    if (!QFile::copy(bankFile, installed))
        qFatal("cannot install the bank %s", qPrintable(bankFile));
}

WindowWalk::WindowWalk(const QString& user)
    : m_downloads(AppFolders::caches(), Configuration::bankPassphrase())
{
    // Slides and fades would add their fixed length to every step.
    Animations::setInstant(true);
    // m_downloads is declared before m_signIn, so it is already built when its address is handed
    // to the session device here.
    m_signIn =
        std::make_unique<SignIn>(m_app,
                                 Session::Device{AppFolders::documents(), AppFolders::caches(),
                                                 Configuration::bankPassphrase(), &m_downloads},
                                 std::make_unique<AccountClient>(Configuration::accountServiceUrl(),
                                                                 Configuration::requestTimeoutMs(),
                                                                 SignIn::defaultCredentialStore()),
                                 [this](const std::shared_ptr<Session>& session) {
                                     return new MainViewController(session, m_app);
                                 });
    // The login factory has to be set before didFinishLaunching, so that launching can build its
    // first screen.
    m_app.setLoginScreenFactory([] { return new ViewController; });
    m_app.didFinishLaunching();
    m_signIn->complete({user, QString(), false, QString()});
    QApplication::setActiveWindow(window());
    // home() is null unless the bottom of the stack is a MainViewController, so this proves
    // sign-in reached the main screen.
    if (!home())
        qFatal("the home screen did not come up");
}

WindowWalk::~WindowWalk()
{
    // The screens go before the session and the downloads they show.
    m_app.closeWindow();
    m_signIn.reset();
    Animations::setInstant(false);
}

MainViewController* WindowWalk::home() const
{
    // value(0) gives null on an empty stack, and qobject_cast gives null for any other screen
    // type.
    return qobject_cast<MainViewController*>(stack()->viewControllers().value(0));
}

bool WindowWalk::tap(QWidget* control)
{
    if (!control || !control->isVisible() || !control->isEnabled())
        return false;
    const QPoint point = control->mapTo(window(), control->rect().center());
    // childAt returns the deepest widget at the point, so a press counts when that widget is the
    // control or one of its children; a dialog lying over the control makes tap refuse.
    QWidget* under = window()->childAt(point);
    if (under != control && !control->isAncestorOf(under))
        return false;
    // Through the window system, which hands the press to whatever lies under the point.
    QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, point);
    return true;
}

bool WindowWalk::waitUntil(const std::function<bool()>& shown, int timeoutMs)
{
    // Results come back as posted events; the ticker wakes the loop in case
    // a state changes without one.
    QTimer ticker;
    // A 1 ms precise tick makes WaitForMoreEvents return at least every millisecond, which bounds
    // both the timing error and how late the timeout is noticed.
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.start(1);
    QElapsedTimer clock;
    clock.start();
    while (!shown()) {
        // The predicate is tested before this check, so a result already shown returns true even
        // with timeoutMs 0.
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Outside a running event loop screens deleted later would never go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The paint the window has pending, as the event loop would run it next.
void WindowWalk::paint()
{
    // Layout is sent first so that the paint run by UpdateRequest sees the final geometry, and
    // both run synchronously before timeTap reads its clock.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

QString WindowWalk::describe() const
{
    QString shown = QString::fromLatin1(top()->metaObject()->className());
    if (!settled(top()))
        shown += QStringLiteral(" under its busy overlay");
    for (const AlertView* alert : AlertView::visibleAlerts(window()))
        shown += QStringLiteral(", alert \"%1\"").arg(alert->message());
    return shown;
}

std::optional<double> WindowWalk::timeTap(QWidget* control, const std::function<bool()>& shown)
{
    QElapsedTimer clock;
    clock.start();
    // The clock starts before tap, so the hit test and the click count in the result.
    if (!tap(control) || !waitUntil(shown))
        return std::nullopt;
    paint();
    // For example, 12,500,000 ns elapsed gives 12.5 ms.
    return double(clock.nsecsElapsed()) / 1e6;
}

bool WindowWalk::settled(ViewController* screen)
{
    // The overlay is looked for by object name anywhere under the screen's view; a screen without
    // one counts as settled.
    const auto* overlay = screen->view()->findChild<QWidget*>(QStringLiteral("busyOverlay"));
    return !overlay || !overlay->isVisible();
}

void WindowWalk::settleBank()
{
    DAO(session().databaseManager()).openBank();
}

void WindowWalk::back()
{
    // The wait's result is ignored, and the deferred deletes are flushed so that the popped screen
    // is gone before the next step.
    stack()->popViewController();
    waitUntil([this] { return settled(top()); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowWalk::backHome()
{
    // A notice left up (a step that went wrong) is dismissed as a person would.
    for (QList<AlertView*> alerts = AlertView::visibleAlerts(window()); !alerts.isEmpty();
         alerts = AlertView::visibleAlerts(window())) {
        // The last alert listed is dismissed with its first button. Events are processed before
        // the list is read again, and the loop ends only when no alert is left.
        alerts.last()->button(0)->click();
        QCoreApplication::processEvents();
    }
    while (top() != home())
        back();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool WindowWalk::showTab(int tab)
{
    MainViewController* main = home();
    // Tab 0 presses zhinanBtn, tab 1 settingBtn and any other value prepBtn. No press is made when
    // the tab is already selected, but the wait still confirms it.
    if (main->selectType() != tab && !tap(tab == 0   ? main->zhinanBtn()
                                          : tab == 1 ? main->settingBtn()
                                                     : main->prepBtn()))
        return false;
    return waitUntil([main, tab] { return main->selectType() == tab; }, 5000);
}
