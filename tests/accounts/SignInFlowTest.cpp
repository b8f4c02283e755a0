/*
 * Drives the application's sign-in and registration screens end to end by clicking and typing at
 * window points, against the account service process that ServerProcess starts for each test. Each
 * launch sets the service address in environment variables and builds a fresh AppDelegate and
 * CredentialStore. Every launch shares the same prefs.ini and the same in-memory secret store, so
 * a relaunch sees the account, password and offline verifier an earlier sign-in kept. Offline
 * cases kill the service and relaunch on its old address. CannedAccountService replaces the
 * service when a test needs one fixed reply.
 */
#include "accounts/screens/LoginViewController.h"
#include "accounts/screens/RegisterViewController.h"
#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "screens/MainViewController.h"
#include "shell/AppDelegate.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSession.h"
#include "tests/support/WindowPoints.h"
#include "workspace/AppFolders.h"
#include "workspace/Digest.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

#include <QTest>

#include "tests/support/MemorySecretStore.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

namespace {

// The application launched against a real account service on 127.0.0.1.
class SignInFlowTest : public ::testing::Test {
protected:
    // A fatal failure here stops gtest from running the test body, so no test runs against a
    // service that failed to start.
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning());
        launch(m_server.url());
    }

    // The environment is set before the AppDelegate is built; the 1500 ms request timeout keeps
    // the silent-service cases short. Only the credential store is rebuilt, on the same prefs.ini
    // and m_secrets, so a later launch finds what an earlier one kept.
    void launch(const QString& serviceUrl)
    {
        qputenv("ORVANE_ACCOUNT_URL", serviceUrl.toUtf8());
        qputenv("ORVANE_CATALOGUE_URL", serviceUrl.toUtf8());
        qputenv("ORVANE_REQUEST_TIMEOUT_MS", "1500");
        m_app = std::make_unique<AppDelegate>();
        m_credentials = std::make_shared<CredentialStore>(
            m_dir.filePath(QStringLiteral("prefs.ini")), m_secrets);
        m_signIn = std::make_unique<TestSignIn>(
            *m_app,
            [this](const std::shared_ptr<Session>& session) {
                return new MainViewController(session, *m_app);
            },
            m_credentials);
        // The window is made active after launching so the key presses sent through WindowPoints
        // reach its focused field.
        m_app->didFinishLaunching();
        QApplication::setActiveWindow(m_app->window());
    }

    // The screen on top of the root navigation stack; login() is null whenever that is not the
    // login screen, so tests use it both as a check and as an accessor.
    ViewController* top() const
    {
        return m_app->window()->rootViewController()->topViewController();
    }
    LoginViewController* login() const { return qobject_cast<LoginViewController*>(top()); }

    // Registers an account directly with the service.
    void registerAccount(const QString& account, const QString& password)
    {
        // Only the MD5 hex digest of the password is sent. The service answers the bare body
        // "true" when it creates the account, and any other answer fails the test here.
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(
            QUrl(m_server.url() +
                 QStringLiteral(
                     "/mobile/register.php?command=register&account=%1&md5=%2&name=&phone=&qq=")
                     .arg(account, md5HexDigest(password)))));
        ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
        ASSERT_EQ(reply->readAll(), "true");
        reply->deleteLater();
    }

    // Replaces a field's text by clicking it and typing, as a user would.
    void retype(QLineEdit* field, const QString& text)
    {
        ASSERT_TRUE(WindowPoints::click(field));
        // Select-all and Backspace clear any text already in the field, such as the account the
        // login screen fills in from the last sign-in, before the new text is typed.
        WindowPoints::pressKey(m_app->window(), Qt::Key_A, Qt::ControlModifier);
        WindowPoints::pressKey(m_app->window(), Qt::Key_Backspace);
        ASSERT_TRUE(WindowPoints::type(field, text));
    }

    // Only presses the button; each caller waits for the home screen or for an alert.
    void signIn(const QString& account, const QString& password)
    {
        LoginViewController* screen = login();
        ASSERT_TRUE(screen);
        retype(screen->nameTF(), account);
        retype(screen->passwordTF(), password);
        ASSERT_TRUE(WindowPoints::click(screen->loginBtn()));
    }

    // Waits for an alert, checks its text and presses "确定".
    void expectAlert(const QString& message, int timeoutMs = 10000)
    {
        // Offline cases pass 20000 ms because the app gives up on the unreachable service before
        // the alert can appear.
        ASSERT_TRUE(waitUntil(
            [this] { return !AlertView::visibleAlerts(m_app->window()).isEmpty(); }, timeoutMs))
            << "no alert; expected " << message.toStdString();
        AlertView* alert = AlertView::visibleAlerts(m_app->window()).first();
        EXPECT_EQ(alert->title(), QStringLiteral("提示"));
        EXPECT_EQ(alert->message(), message);
        EXPECT_EQ(alert->button(0)->text(), QStringLiteral("确定"));
        ASSERT_TRUE(WindowPoints::click(alert->button(0)));
        EXPECT_TRUE(
            waitUntil([this] { return AlertView::visibleAlerts(m_app->window()).isEmpty(); }));
    }

    // Opens the registration form and fills its account and password rows.
    RegisterViewController* fillRegistration(const QString& account, const QString& password,
                                             const QString& again)
    {
        // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions
        // that return void; a null return tells the caller the form never came up.
        EXPECT_TRUE(WindowPoints::click(login()->regiestBtn()));
        auto* form = qobject_cast<RegisterViewController*>(top());
        if (!form)
            return nullptr;
        EXPECT_TRUE(WindowPoints::type(form->userTextFld(), account));
        EXPECT_TRUE(WindowPoints::type(form->passwdTextFld(), password));
        EXPECT_TRUE(WindowPoints::type(form->againpswdTextFld(), again));
        return form;
    }

    bool showsHome() const { return qobject_cast<MainViewController*>(top()) != nullptr; }

    void saveScreenshot(const QString& name) { Screenshot::save(m_app->window(), name); }

    // Declared first, so the service is built before the application members and destroyed after
    // them.
    ServerProcess m_server;
    QTemporaryDir m_dir;
    // Shared by every launch's credential store, so the password kept by one launch is read back
    // by the next.
    std::shared_ptr<MemorySecretStore> m_secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<CredentialStore> m_credentials;
    std::unique_ptr<AppDelegate> m_app;
    std::unique_ptr<TestSignIn> m_signIn;
};

TEST_F(SignInFlowTest, LaunchShowsTheLoginScreenWithDisplayDefaults)
{
    ASSERT_TRUE(login());
    EXPECT_EQ(login()->title(), QStringLiteral("登录"));
    EXPECT_EQ(m_app->commonFontSize(), 14.0f);
    EXPECT_FALSE(m_app->isNightOn());
    // The window is sized like a 320 by 568 phone screen.
    EXPECT_EQ(m_app->window()->size(), QSize(320, 568));
    EXPECT_EQ(login()->nameTF()->placeholderText(), QStringLiteral("请输入您的账号"));
    EXPECT_EQ(login()->loginBtn()->text(), QStringLiteral("登陆"));
    saveScreenshot(QStringLiteral("login.png"));
    // The screenshot is taken before the reachability check, so it shows the screen as it first
    // appears.
    EXPECT_TRUE(WindowPoints::everyControlReachable(m_app->window()));
}

TEST_F(SignInFlowTest, RightPasswordOpensTheUsersWorkspace)
{
    registerAccount(QStringLiteral("zhang_san"), QStringLiteral("secret88"));
    signIn(QStringLiteral("zhang_san"), QStringLiteral("secret88"));
    ASSERT_TRUE(waitUntil([this] { return showsHome(); }));
    EXPECT_EQ(top()->title(), QStringLiteral("Orvane"));
    EXPECT_EQ(m_signIn->session().userName(), u"zhang_san");
    EXPECT_TRUE(
        QFile::exists(QDir(AppFolders::documents()).filePath(QStringLiteral("zhang_san.plist"))));
    EXPECT_EQ(m_credentials->storedUserName(), u"zhang_san");
    EXPECT_EQ(m_secrets->secrets.value(QStringLiteral("zhang_san")), u"secret88");

    // The next launch fills the fields with the stored account once the secret store answers.
    launch(m_server.url());
    ASSERT_TRUE(waitUntil([this] { return !login()->passwordTF()->text().isEmpty(); }));
    EXPECT_EQ(login()->nameTF()->text(), u"zhang_san");
    EXPECT_EQ(login()->passwordTF()->text(), u"secret88");
}

TEST_F(SignInFlowTest, WrongPasswordFails)
{
    registerAccount(QStringLiteral("li_si"), QStringLiteral("right-one"));
    signIn(QStringLiteral("li_si"), QStringLiteral("wrong-one"));
    expectAlert(QStringLiteral("登录失败"));
    EXPECT_TRUE(login());
    EXPECT_TRUE(m_credentials->storedUserName().isEmpty()) << "nothing stored";
}

TEST_F(SignInFlowTest, RepeatedFailuresShowTheServicesRefusal)
{
    registerAccount(QStringLiteral("wang_wu"), QStringLiteral("right-one"));
    QString shown;
    // At most 12 wrong attempts. The loop stops at the first alert that is not the plain "登录失败",
    // which should be the service's refusal with a wait in seconds between the two fixed phrases.
    // If the service never refuses within 12 attempts, the checks below fail on the last plain
    // message.
    for (int attempt = 0; attempt < 12; ++attempt) {
        signIn(QStringLiteral("wang_wu"), QStringLiteral("wrong-one"));
        ASSERT_TRUE(
            waitUntil([this] { return !AlertView::visibleAlerts(m_app->window()).isEmpty(); }));
        AlertView* alert = AlertView::visibleAlerts(m_app->window()).first();
        shown = alert->message();
        ASSERT_TRUE(WindowPoints::click(alert->button(0)));
        ASSERT_TRUE(
            waitUntil([this] { return AlertView::visibleAlerts(m_app->window()).isEmpty(); }));
        if (shown != u"登录失败")
            break;
    }
    EXPECT_TRUE(shown.startsWith(QStringLiteral("登录失败次数过多，请"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("秒后再试"))) << shown.toStdString();
}

TEST_F(SignInFlowTest, AccountNamesAreCheckedBeforeAnythingIsSent)
{
    // A space, CJK letters and a hyphen are each rejected locally with the same alert. The
    // empty-password case uses a valid name, so it reaches the password check.
    for (const QString& name :
         {QStringLiteral("li si"), QStringLiteral("李四"), QStringLiteral("li-si")}) {
        signIn(name, QStringLiteral("whatever"));
        expectAlert(QStringLiteral("用户名只能是数字字母下划线！"));
    }
    signIn(QStringLiteral("li_si"), QString());
    expectAlert(QStringLiteral("密码不能为空！"));
}

TEST_F(SignInFlowTest, RegistrationSignsInAtOnce)
{
    ASSERT_TRUE(WindowPoints::click(login()->regiestBtn()));
    auto* form = qobject_cast<RegisterViewController*>(top());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), QStringLiteral("免费注册"));
    saveScreenshot(QStringLiteral("register.png"));
    EXPECT_TRUE(WindowPoints::everyControlReachable(m_app->window()));
    ASSERT_TRUE(WindowPoints::type(form->userTextFld(), QStringLiteral("wang_wu")));
    ASSERT_TRUE(WindowPoints::type(form->passwdTextFld(), QStringLiteral("pass1234")));
    ASSERT_TRUE(WindowPoints::type(form->againpswdTextFld(), QStringLiteral("pass1234")));
    // The display name mixes CJK letters, a space and an ampersand.
    ASSERT_TRUE(WindowPoints::type(form->nameTF(), QStringLiteral("王五 & 朋友")));
    ASSERT_TRUE(WindowPoints::click(form->reginstBtn()));
    ASSERT_TRUE(waitUntil([this] { return showsHome(); }));
    EXPECT_EQ(m_signIn->session().userName(), u"wang_wu");
    EXPECT_EQ(m_credentials->storedUserName(), u"wang_wu");
}

TEST_F(SignInFlowTest, ATakenNameShowsTheServicesWords)
{
    registerAccount(QStringLiteral("zhao_liu"), QStringLiteral("pass1234"));
    RegisterViewController* form = fillRegistration(
        QStringLiteral("zhao_liu"), QStringLiteral("other123"), QStringLiteral("other123"));
    ASSERT_TRUE(form);
    ASSERT_TRUE(WindowPoints::click(form->reginstBtn()));
    // The service's reason is shown in brackets after the local prefix. The form stays on top so
    // the user can pick another name.
    expectAlert(QStringLiteral("注册失败![该用户名已被注册]"));
    EXPECT_EQ(top(), form);
}

TEST_F(SignInFlowTest, RegistrationChecksThePasswordTwiceBeforeSending)
{
    RegisterViewController* form = fillRegistration(
        QStringLiteral("sun_qi"), QStringLiteral("12345"), QStringLiteral("12345"));
    ASSERT_TRUE(form);
    ASSERT_TRUE(WindowPoints::click(form->reginstBtn()));
    expectAlert(QStringLiteral("密码不能少于6位！"));
    // Typing "6" goes into the password field after the existing "12345", giving "123456". That
    // passes the length check, but the confirmation still holds "12345", so the mismatch alert
    // follows.
    ASSERT_TRUE(WindowPoints::type(form->passwdTextFld(), QStringLiteral("6")));
    ASSERT_TRUE(WindowPoints::click(form->reginstBtn()));
    expectAlert(QStringLiteral("两次输入的密码不一致！"));
}

TEST_F(SignInFlowTest, ASilentServiceTimesOut)
{
    // Accepts connections and never answers.
    QTcpServer silent;
    // The server keeps listening for the whole test, so both the registration and the later
    // sign-in hang until the 1500 ms timeout.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    launch(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    RegisterViewController* form = fillRegistration(
        QStringLiteral("zhou_ba"), QStringLiteral("pass1234"), QStringLiteral("pass1234"));
    ASSERT_TRUE(form);
    ASSERT_TRUE(WindowPoints::click(form->reginstBtn()));
    // The busy overlay is shown while the request is pending and must be hidden again once the
    // failure alert appears.
    EXPECT_TRUE(form->backView()->isVisible()) << "busy while waiting";
    expectAlert(QStringLiteral("无法连接服务器，请检查网络"));
    EXPECT_FALSE(form->backView()->isVisible());

    // The back button is found by its object name, because the navigation bar does not belong to
    // the form.
    ASSERT_TRUE(WindowPoints::click(
        m_app->window()->findChild<QPushButton*>(QStringLiteral("backButton"))));
    ASSERT_TRUE(waitUntil([this] { return login() != nullptr; }));
    signIn(QStringLiteral("zhou_ba"), QStringLiteral("pass1234"));
    expectAlert(QStringLiteral("无法连接服务器，请检查网络"));
}

// Every test below goes offline the way a phone does: the service stops
// answering connections.
TEST_F(SignInFlowTest, OfflineTheRightPasswordOfAnEarlierSignInOpensHome)
{
    registerAccount(QStringLiteral("qian_er"), QStringLiteral("secret88"));
    signIn(QStringLiteral("qian_er"), QStringLiteral("secret88"));
    ASSERT_TRUE(waitUntil([this] { return showsHome(); }));
    // The verifier is written only after the service accepts the password, and its work can
    // outlast the home screen appearing, hence the longer wait.
    ASSERT_TRUE(waitUntil(
        [this] {
            return m_credentials->offlineVerifiers().find(QStringLiteral("qian_er")).has_value();
        },
        20000))
        << "kept after the service accepted the password";

    // The address is read before the kill; relaunching on it gives an address where nothing
    // answers.
    const QString url = m_server.url();
    m_server.kill();
    launch(url);
    signIn(QStringLiteral("qian_er"), QStringLiteral("secret88"));
    ASSERT_TRUE(waitUntil([this] { return showsHome(); }, 20000));
    // The offline notice comes after the home screen is already shown, not before it.
    expectAlert(QStringLiteral("离线模式：无法连接服务器，学习记录保存在本机"));
    EXPECT_EQ(m_signIn->session().userName(), u"qian_er");
    EXPECT_TRUE(showsHome());
}

TEST_F(SignInFlowTest, OfflineOtherAccountsAndPasswordsAreToldApart)
{
    registerAccount(QStringLiteral("sun_li"), QStringLiteral("secret88"));
    signIn(QStringLiteral("sun_li"), QStringLiteral("secret88"));
    ASSERT_TRUE(waitUntil([this] { return showsHome(); }));
    ASSERT_TRUE(waitUntil(
        [this] {
            return m_credentials->offlineVerifiers().find(QStringLiteral("sun_li")).has_value();
        },
        20000));

    const QString url = m_server.url();
    m_server.kill();
    launch(url);
    // Each row is an offline sign-in that must fail with its own alert. The wrong password for a
    // known account gets the combined message, while an account never signed in here gets the
    // plain no-connection message.
    const struct {
        const char* account;
        const char* password;
        QString alert;
    } rows[] = {
        // Both halves of it: no service, and not the password last used here.
        {"sun_li", "secret87",
         QStringLiteral(
             "登录失败：无法连接服务器，输入的密码与这台电脑上次登录时使用的密码不一致")},
        {"zhou_jiu", "secret88", QStringLiteral("无法连接服务器，请检查网络")}, // never here
    };
    for (const auto& row : rows) {
        signIn(QString::fromLatin1(row.account), QString::fromLatin1(row.password));
        expectAlert(row.alert, 20000);
        EXPECT_TRUE(login()) << row.account;
    }
    // Checked after both rows, so neither failed attempt may have removed the verifier for sun_li.
    EXPECT_TRUE(m_credentials->offlineVerifiers().find(QStringLiteral("sun_li")))
        << "a wrong password offline forgets nothing";
}

TEST_F(SignInFlowTest, TheVerifierFileHoldsNoPasswordNorDigest)
{
    const QString password = QStringLiteral("pass王五99");
    ASSERT_TRUE(WindowPoints::click(login()->regiestBtn()));
    auto* form = qobject_cast<RegisterViewController*>(top());
    ASSERT_TRUE(form);
    ASSERT_TRUE(WindowPoints::type(form->userTextFld(), QStringLiteral("wu_shi")));
    ASSERT_TRUE(WindowPoints::type(form->passwdTextFld(), password));
    ASSERT_TRUE(WindowPoints::type(form->againpswdTextFld(), password));
    ASSERT_TRUE(WindowPoints::click(form->reginstBtn()));
    ASSERT_TRUE(waitUntil([this] { return showsHome(); }));
    ASSERT_TRUE(waitUntil(
        [this] {
            return m_credentials->offlineVerifiers().find(QStringLiteral("wu_shi")).has_value();
        },
        20000))
        << "a registration is the service's word too";
    // The file must name the account but hold none of three forms of the password: its UTF-8
    // bytes, its hex MD5 digest, or the raw 16-byte MD5 hash.
    QFile file(m_credentials->offlineVerifiers().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("wu_shi"));
    for (const QByteArray& secret :
         {password.toUtf8(), md5HexDigest(password).toLatin1(),
          QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5)})
        EXPECT_FALSE(bytes.contains(secret)) << secret.toHex().toStdString();
}

// Answers every request with one canned HTTP status and body.
class CannedAccountService {
public:
    // Each readyRead discards whatever arrived and writes one complete response. Content-Length is
    // the body size, so the client reads exactly the body, and "Connection: close" plus the
    // disconnect ends every exchange after one reply. Accepted sockets are children of the server
    // and go with it.
    CannedAccountService(int status, QByteArray body)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, status, body] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, status, body] {
                socket->readAll();
                socket->write("HTTP/1.1 " + QByteArray::number(status) +
                              " X\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                              body);
                socket->disconnectFromHost();
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

TEST_F(SignInFlowTest, OnlyTheServicesOwnNoDropsAVerifier)
{
    const struct {
        int status;
        QByteArray body;
        bool kept;
    } rows[] = {
        {502, "<html>502 Bad Gateway</html>", true}, // a proxy with no service behind it
        {200, "[]", false},                          // the password was changed elsewhere
    };
    for (const auto& row : rows) {
        // A new service and a new launch for each row. The verifier is planted directly, and the
        // row's reply then decides whether the failed sign-in keeps it.
        CannedAccountService service(row.status, row.body);
        launch(service.url());
        bool remembered = false;
        // remember works asynchronously and reports through the callback, so the loop waits for
        // true before signing in.
        m_credentials->offlineVerifiers().remember(QStringLiteral("he_shi"),
                                                   QStringLiteral("pass1234"), nullptr,
                                                   [&](bool ok) { remembered = ok; });
        ASSERT_TRUE(waitUntil([&] { return remembered; }, 20000));
        signIn(QStringLiteral("he_shi"), QStringLiteral("pass1234"));
        expectAlert(QStringLiteral("登录失败"));
        // Waiting for the global pool's work and then delivering queued events lets any verifier
        // removal started by the failed sign-in finish before find is asked.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        // The 502 row shows a reply that is not the service's own keeps the verifier. The "[]"
        // row, which is the service saying no, drops it, even though both rows show the same
        // "登录失败".
        EXPECT_EQ(bool(m_credentials->offlineVerifiers().find(QStringLiteral("he_shi"))), row.kept)
            << row.status;
    }
}

} // namespace
