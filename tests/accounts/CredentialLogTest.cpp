/*
 * Drives the real login and registration screens against a local port with no listener, then
 * inspects the process log. The failure must be logged with the request path, but no line may
 * contain the typed account name or the MD5 digest of the password. A message handler installed
 * for the fixture's lifetime keeps every line, debug and info included, behind a mutex. Presses go
 * through the window system at each control's centre, so a widget lying over a control fails the
 * test instead of being bypassed.
 */
#include "accounts/screens/LoginViewController.h"
#include "accounts/screens/RegisterViewController.h"
#include "platform/AlertView.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "screens/MainViewController.h"
#include "shell/AppDelegate.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSession.h"
#include "workspace/Digest.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Shared between keepLine, which may run on any thread, and the checks on the test thread.
QMutex g_linesMutex;
QStringList g_lines;

void keepLine(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    QMutexLocker lock(&g_linesMutex);
    // A message with no category is stored with an empty prefix.
    g_lines.append(QString::fromLatin1(context.category ? context.category : "") + u' ' + message);
}

// Presses the control's centre as a pointer would, after checking that the
// control is what lies there. The press goes to the window through the window
// system, which hands it to whatever lies under the point.
void pressAt(QWidget* window, QWidget* control)
{
    ASSERT_TRUE(control && control->isVisible());
    const QPoint point = control->mapTo(window, control->rect().center());
    // childAt returns the deepest widget at the point, so a child of the control counts as a hit.
    QWidget* hit = window->childAt(point);
    ASSERT_TRUE(hit == control || control->isAncestorOf(hit))
        << "something else lies over the control at " << point.x() << "," << point.y();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, point);
}

// Sign-in and registration against a service that cannot be reached, with
// every log line of the process kept.
class CredentialLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Listening and then closing leaves a loopback port with nothing behind it, so requests to
        // it fail. The 1500 ms timeout bounds the wait in case they do not fail at once.
        QTcpServer closed; // a port nobody listens on once it is closed
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const QByteArray url = "http://127.0.0.1:" + QByteArray::number(closed.serverPort());
        closed.close();
        qputenv("ORVANE_ACCOUNT_URL", url);
        qputenv("ORVANE_REQUEST_TIMEOUT_MS", "1500");
        // Debug and info lines are enabled, so the check also covers lines that are normally
        // filtered out.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\n*.info=true"));
        {
            QMutexLocker lock(&g_linesMutex);
            g_lines.clear();
        }
        // The previous handler is kept so TearDown can restore it.
        m_previousHandler = qInstallMessageHandler(keepLine);
        m_credentials = std::make_shared<CredentialStore>(
            m_dir.filePath(QStringLiteral("prefs.ini")), std::make_shared<MemorySecretStore>());
        m_signIn = std::make_unique<TestSignIn>(
            m_app,
            [this](const std::shared_ptr<Session>& session) {
                return new MainViewController(session, m_app);
            },
            m_credentials);
        // Launching shows the login screen as the top controller, which both tests start from.
        m_app.didFinishLaunching();
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previousHandler);
        QLoggingCategory::setFilterRules(QString());
    }

    QWidget* window() const { return m_app.window(); }
    ViewController* top() const
    {
        return m_app.window()->rootViewController()->topViewController();
    }

    void waitForFailureAlert(const QString& message)
    {
        ASSERT_TRUE(waitUntil([this] { return !AlertView::visibleAlerts(window()).isEmpty(); }));
        AlertView* alert = AlertView::visibleAlerts(window()).last();
        EXPECT_EQ(alert->message(), message);
        // Presses the alert's first button to dismiss it.
        pressAt(window(), alert->button(0));
    }

    // No kept line names the account or carries the digest.
    void expectNoCredentialLogged(const QString& account, const QString& password)
    {
        QMutexLocker lock(&g_linesMutex);
        // Checks that the failure was logged at all, so the checks below cannot pass on an empty
        // log.
        EXPECT_TRUE(std::any_of(g_lines.cbegin(), g_lines.cend(), [](const QString& line) {
            return line.contains(QStringLiteral("request failed")) &&
                   line.contains(QStringLiteral("/mobile/register.php"));
        })) << "the failure is logged, with the address";
        for (const QString& line : std::as_const(g_lines)) {
            EXPECT_FALSE(line.contains(account)) << line.toStdString();
            // The digest is searched as well, since the request carries the digest rather than the
            // password.
            EXPECT_FALSE(line.contains(md5HexDigest(password))) << line.toStdString();
        }
    }

    QTemporaryDir m_dir;
    std::shared_ptr<CredentialStore> m_credentials;
    AppDelegate m_app;
    std::unique_ptr<TestSignIn> m_signIn;
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(CredentialLogTest, AFailedSignInLogsNoCredential)
{
    auto* login = qobject_cast<LoginViewController*>(top());
    ASSERT_TRUE(login);
    // The fields are cleared first because they may already hold text.
    login->nameTF()->clear();
    login->passwordTF()->clear();
    QTest::keyClicks(login->nameTF(), QStringLiteral("wang_wu"));
    QTest::keyClicks(login->passwordTF(), QStringLiteral("secret77"));
    pressAt(window(), login->loginBtn());
    waitForFailureAlert(QStringLiteral("无法连接服务器，请检查网络"));
    expectNoCredentialLogged(QStringLiteral("wang_wu"), QStringLiteral("secret77"));
}

TEST_F(CredentialLogTest, AFailedRegistrationLogsNoCredential)
{
    auto* login = qobject_cast<LoginViewController*>(top());
    ASSERT_TRUE(login);
    // Registration starts from the login screen's register button, which brings the form to the
    // top.
    pressAt(window(), login->regiestBtn());
    auto* form = qobject_cast<RegisterViewController*>(top());
    ASSERT_TRUE(form);
    QTest::keyClicks(form->userTextFld(), QStringLiteral("zhao_liu"));
    QTest::keyClicks(form->passwdTextFld(), QStringLiteral("hidden88"));
    QTest::keyClicks(form->againpswdTextFld(), QStringLiteral("hidden88"));
    pressAt(window(), form->reginstBtn());
    waitForFailureAlert(QStringLiteral("无法连接服务器，请检查网络"));
    expectNoCredentialLogged(QStringLiteral("zhao_liu"), QStringLiteral("hidden88"));
}

} // namespace
