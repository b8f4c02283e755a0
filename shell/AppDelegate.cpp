#include "shell/AppDelegate.h"

#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UpdateChecker.h"
#include "shell/CrashReporter.h"
#include "shell/FirstPaint.h"
#include "shell/InterfaceScale.h"
#include "shell/KeyboardFollower.h"
#include "shell/Theme.h"
#include "shell/UpdateOfferAlert.h"
#include "workspace/AppFolders.h"
#include "workspace/Configuration.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QNetworkInformation>
#include <QPushButton>
#include <QScrollArea>

Q_LOGGING_CATEGORY(lcApp, "orvane.app")

namespace {

AppDelegate* g_current = nullptr;

} // namespace

AppDelegate::AppDelegate()
{
    g_current = this;
}

AppDelegate::~AppDelegate()
{
    // No screen outlives the delegate, nor sees the look change below.
    closeWindow();
    if (g_current == this) {
        g_current = nullptr;
        // The look belongs to the running application.
        Theme::applyLook(false);
    }
}

void AppDelegate::closeWindow()
{
    m_window.reset();
}

bool AppDelegate::bringWindowForward()
{
    if (!m_window)
        return false;
    // Only the minimized flag goes: a maximized window comes back maximized.
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return true;
}

AppDelegate* AppDelegate::currentAppDelegate()
{
    return g_current;
}

void AppDelegate::didFinishLaunching(Network network)
{
    CrashReporter::install(AppFolders::crashReports());
    m_window = std::make_unique<Window>();
    m_window->setHelpAction([this] { showHelp(); });
    applyDisplaySettings(DisplaySettings());
    if (m_loginScreen)
        m_window->setRootViewController(new NavigationController(m_loginScreen()));
    m_window->show();
    followInputPanel();

    const bool online = network == Network::Online;
    if (online)
        m_updateChecker = new UpdateChecker(Configuration::catalogueServiceUrl(),
                                            AppFolders::preferencesFile(), this);
    // None is needed to show the window: loading the network backends alone
    // takes longer than building the login screen, and decoding the icon's
    // four sizes a few milliseconds.
    FirstPaint::afterFirstPaint(this, [this, online] {
        m_window->setWindowIcon(applicationIcon());
        if (online) {
            startReachabilityWatch();
            checkUpdate();
        }
        // The kept interface scale was set aside for this run: said once, at the start.
        if (const QString notice = InterfaceScale::startNotice(); !notice.isEmpty())
            AlertView::showNotice(notice, m_window.get());
    });
}

void AppDelegate::applyDisplaySettings(const DisplaySettings& settings)
{
    m_commonFontSize = float(settings.fontSize);
    setIsNightOn(settings.nightOn);
}

void AppDelegate::setIsNightOn(bool on)
{
    m_isNightOn = on;
    Theme::applyLook(on);
}

void AppDelegate::checkUpdate()
{
    if (!m_updateChecker)
        return;
    // A check at launch that finds nothing, or cannot reach the service, says nothing.
    m_updateChecker->checkUpdate(UpdateChecker::Check::AtLaunch, this,
                                 [this](const Result<UpdateOffer>& result) {
                                     if (result.ok())
                                         updateMethod(result.value());
                                 });
}

void AppDelegate::updateMethod(const UpdateOffer& offer)
{
    if (!offer.toOffer)
        return;
    UpdateOfferAlert::show(offer, m_window.get());
    m_updateChecker->recordKnownVersion(offer.version);
}

void AppDelegate::showHomeScreen()
{
    if (m_homeScreen && m_window)
        m_window->setRootViewController(new NavigationController(m_homeScreen()));
}

void AppDelegate::showLoginScreen()
{
    if (!m_window)
        return;
    if (m_loginScreen)
        m_window->presentModal(new NavigationController(m_loginScreen()));
    else
        QCoreApplication::quit();
}

void AppDelegate::showHelp()
{
    NavigationController* stack = m_window ? m_window->topStack() : nullptr;
    if (!stack || !m_helpScreen || stack->isInTransition())
        return;
    const QString name = QStringLiteral("helpScreen");
    if (const ViewController* top = stack->topViewController(); top && top->objectName() == name)
        return;
    ViewController* help = m_helpScreen();
    help->setObjectName(name);
    stack->pushViewController(help, true);
}

QIcon AppDelegate::applicationIcon()
{
    QIcon icon;
    // With its size named, each picture is decoded only when asked for.
    for (const int size : {48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/appicon/org.orvane.Orvane-%1.png").arg(size),
                     QSize(size, size));
    return icon;
}

void AppDelegate::startReachabilityWatch()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [](QNetworkInformation::Reachability reachability) {
                qCInfo(lcApp, "--%d--", int(reachability));
            });
}

// An on-screen keyboard coming and going is told to keyboard-aware views.
void AppDelegate::followInputPanel()
{
    QInputMethod* input = QGuiApplication::inputMethod();
    connect(input, &QInputMethod::visibleChanged, this, [input] {
        if (input->isVisible()) {
            NotificationCenter::defaultCenter().post(
                QString::fromLatin1(KeyboardFollower::kWillShow), nullptr,
                {{QString::fromLatin1(KeyboardFollower::kKeyboardHeight),
                  int(input->keyboardRectangle().height())}});
        } else {
            NotificationCenter::defaultCenter().post(
                QString::fromLatin1(KeyboardFollower::kWillHide));
        }
    });
}

QScrollArea* AppDelegate::backView()
{
    if (!m_backView) {
        m_backView = new QScrollArea;
        m_backView->setObjectName(QStringLiteral("imageOverlay"));
        m_backView->setFrameShape(QFrame::NoFrame);
        m_backView->installEventFilter(this);
        m_backView->setStyleSheet(
            QStringLiteral("QScrollArea#imageOverlay, QScrollArea#imageOverlay > QWidget "
                           "{ background: %1; }")
                .arg(Theme::css(Theme::day().imageOverlay)));
    }
    return m_backView;
}

QPushButton* AppDelegate::imgBtn()
{
    if (!m_imgBtn) {
        m_imgBtn = new QPushButton;
        m_imgBtn->setFlat(true);
        m_imgBtn->setAccessibleName(QStringLiteral("关闭图片"));
        m_imgBtn->setFocusPolicy(Qt::TabFocus);
        m_imgBtn->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        connect(m_imgBtn, &QPushButton::clicked, this, &AppDelegate::dismissImage);
        backView()->setWidget(m_imgBtn);
    }
    return m_imgBtn;
}

void AppDelegate::showimage(const QPixmap& image)
{
    if (!m_window)
        return;
    const QSize size(qMax(m_window->width(), image.width()),
                     qMax(m_window->height(), image.height()));
    QPushButton* button = imgBtn();
    button->setIcon(QIcon(image));
    button->setIconSize(image.size());
    button->setFixedSize(size);
    QScrollArea* overlay = backView();
    overlay->setParent(m_window.get());
    overlay->setGeometry(m_window->rect());
    overlay->show();
    overlay->raise();
    // The keys go with the picture and come back to where they were.
    m_focusBeforeImage = QApplication::focusWidget();
    button->setFocus(Qt::OtherFocusReason);
}

void AppDelegate::dismissImage()
{
    if (!m_backView)
        return;
    m_backView->hide();
    if (m_focusBeforeImage && m_focusBeforeImage->isVisible())
        m_focusBeforeImage->setFocus(Qt::OtherFocusReason);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the overlay's own destruction passes events through
    // here once it is no longer a scroll area.
    if (event->type() == QEvent::KeyPress && watched == m_backView) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool back = key->key() == Qt::Key_Escape || key->key() == Qt::Key_Backspace ||
                          (key->key() == Qt::Key_Left && key->modifiers() & Qt::AltModifier);
        if (back) {
            dismissImage();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
