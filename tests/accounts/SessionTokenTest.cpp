// The session token through the application: a sign-in keeps the one the
// service hands out, 注销登录 revokes it with the service and deletes it. Against
// an account service on 127.0.0.1 that hands out tokens and keeps every request
// it is sent, pressed at points of the window.
#include "accounts/screens/LoginViewController.h"
#include "platform/AlertView.h"
#include "platform/Animations.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "screens/MainViewController.h"
#include "screens/SettingView.h"
#include "shell/AppDelegate.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSession.h"
#include "tests/support/WindowPoints.h"
#include "workspace/Digest.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const QString kAccount = QStringLiteral("li_ming");
const QString kPassword = QStringLiteral("secret88");
const std::string kToken(64, 'c');
const QString kTokenKey = QStringLiteral("session-token:li_ming");

struct Received {
    std::string method;
    std::string path;
    std::string authorization;
    std::string body;
};

// The account service's sign-in for one account, optionally with a token,
// and its sign-out; every request it is sent is kept.
class TokenService {
public:
    explicit TokenService(bool handsOutTokens) : m_handsOutTokens(handsOutTokens)
    {
        m_server.set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response&) {
                const std::lock_guard lock(m_mutex);
                m_received.push_back({request.method, request.path,
                                      request.get_header_value("Authorization"), request.body});
                return httplib::Server::HandlerResponse::Unhandled;
            });
        m_server.Get("/mobile/register.php", [this](const httplib::Request& request,
                                                    httplib::Response& response) {
            const std::string digest = md5HexDigest(kPassword).toStdString();
            if (request.get_param_value("account") != kAccount.toStdString() ||
                request.get_param_value("md5") != digest) {
                response.set_content("[]", "text/html");
                return;
            }
            std::string reply = R"([{"Account":"li_ming","md5":")" + digest + '"';
            if (m_handsOutTokens)
                reply += R"(,"token":")" + kToken + R"(","expires":"2099-01-13T12:00:00Z")";
            response.set_content(reply + "}]", "text/html");
        });
        m_server.Post("/sync/v1/signout", [](const httplib::Request&, httplib::Response& response) {
            response.status = 204;
        });
        // One request per connection: stopping waits for no idle client.
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        waitUntil([this] { return m_server.is_running(); });
    }
    ~TokenService()
    {
        m_server.stop();
        m_thread.join();
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    std::vector<Received> signOuts() const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<Received> found;
        for (const Received& request : m_received)
            if (request.path == "/sync/v1/signout")
                found.push_back(request);
        return found;
    }
    int signIns() const
    {
        const std::lock_guard lock(m_mutex);
        return int(std::count_if(m_received.begin(), m_received.end(), [](const Received& r) {
            return r.path == "/mobile/register.php";
        }));
    }

private:
    const bool m_handsOutTokens;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Received> m_received;
};

class SessionTokenTest : public ::testing::Test {
protected:
    // The home screen's pages move at once to the settings menu.
    void SetUp() override { Animations::setInstant(true); }
    void TearDown() override { Animations::setInstant(false); }

    // Starts the application on serviceUrl, as a new start would.
    void launch(const QString& serviceUrl, std::shared_ptr<SecretStore> secrets)
    {
        qputenv("ORVANE_ACCOUNT_URL", serviceUrl.toUtf8());
        qputenv("ORVANE_CATALOGUE_URL", serviceUrl.toUtf8());
        qputenv("ORVANE_REQUEST_TIMEOUT_MS", "1500");
        m_signIn.reset();
        m_app = std::make_unique<AppDelegate>();
        m_credentials = std::make_shared<CredentialStore>(
            m_dir.filePath(QStringLiteral("prefs.ini")), std::move(secrets));
        m_signIn = std::make_unique<TestSignIn>(
            *m_app,
            [this](const std::shared_ptr<Session>& session) {
                return new MainViewController(session, *m_app);
            },
            m_credentials);
        m_app->didFinishLaunching();
        QApplication::setActiveWindow(m_app->window());
    }

    Window* window() const { return m_app->window(); }
    ViewController* top() const { return window()->rootViewController()->topViewController(); }
    MainViewController* home() const { return qobject_cast<MainViewController*>(top()); }

    // Replaces a field's text (the login screen fills in the last account) as a user would.
    void retype(QLineEdit* field, const QString& text)
    {
        ASSERT_TRUE(WindowPoints::click(field));
        WindowPoints::pressKey(window(), Qt::Key_A, Qt::ControlModifier);
        WindowPoints::pressKey(window(), Qt::Key_Backspace);
        ASSERT_TRUE(WindowPoints::type(field, text));
    }

    void signIn()
    {
        auto* login = qobject_cast<LoginViewController*>(
            window()->presentedViewController()
                ? window()->presentedViewController()->topViewController()
                : top());
        ASSERT_TRUE(login);
        retype(login->nameTF(), kAccount);
        retype(login->passwordTF(), kPassword);
        ASSERT_TRUE(WindowPoints::click(login->loginBtn()));
        ASSERT_TRUE(waitUntil([this] { return home() && !window()->presentedViewController(); }));
    }

    // "title|message" of the alert shown, empty when none.
    QString alertText() const
    {
        const QList<AlertView*> alerts = AlertView::visibleAlerts(window());
        return alerts.isEmpty() ? QString()
                                : alerts.last()->title() + u'|' + alerts.last()->message();
    }
    void pressAlertButton(int index)
    {
        const QList<AlertView*> alerts = AlertView::visibleAlerts(window());
        ASSERT_FALSE(alerts.isEmpty());
        ASSERT_TRUE(WindowPoints::click(alerts.last()->button(index)));
    }

    // 注销登录 from the settings menu, confirmed; the login screen comes once the
    // last sync has ended.
    void signOut()
    {
        ASSERT_TRUE(WindowPoints::click(home()->settingBtn()));
        ASSERT_TRUE(WindowPoints::click(home()->settingView()->settingTableView()->cellAt(0, 7)));
        ASSERT_EQ(alertText(), QStringLiteral("提示|是否要注销登录"));
        pressAlertButton(1);
        ASSERT_TRUE(
            waitUntil([this] { return window()->presentedViewController() != nullptr; }, 30000));
        EXPECT_TRUE(qobject_cast<LoginViewController*>(
            window()->presentedViewController()->topViewController()));
    }

    // The token the store hands out for the account, empty for none.
    QString keptToken()
    {
        std::optional<std::optional<SessionToken>> answer;
        QObject context;
        m_credentials->sessionTokens().find(
            kAccount, &context, [&](std::optional<SessionToken> token) { answer = token; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer && *answer ? (*answer)->token : QString();
    }

    QTemporaryDir m_dir;
    std::shared_ptr<CredentialStore> m_credentials;
    std::unique_ptr<AppDelegate> m_app;
    std::unique_ptr<TestSignIn> m_signIn;
};

TEST_F(SessionTokenTest, SigningOutRevokesTheTokenWithTheServiceAndDeletesIt)
{
    TokenService service(true);
    auto secrets = std::make_shared<MemorySecretStore>();
    launch(service.url(), secrets);
    signIn();
    ASSERT_TRUE(waitUntil([&] { return secrets->secrets.contains(kTokenKey); }));
    EXPECT_EQ(keptToken(), QString::fromStdString(kToken));
    EXPECT_TRUE(alertText().isEmpty()) << "a secret store took it: nothing to tell";

    signOut();
    ASSERT_TRUE(waitUntil([&] { return !service.signOuts().empty(); }));
    const std::vector<Received> revoked = service.signOuts();
    ASSERT_EQ(revoked.size(), 1u);
    EXPECT_EQ(revoked[0].method, "POST");
    EXPECT_EQ(revoked[0].path, "/sync/v1/signout");
    EXPECT_EQ(revoked[0].authorization, "Bearer " + kToken);
    EXPECT_TRUE(revoked[0].body.empty());
    EXPECT_FALSE(secrets->secrets.contains(kTokenKey));
    EXPECT_TRUE(keptToken().isEmpty());
    EXPECT_EQ(secrets->secrets.value(kAccount), kPassword) << "the kept password stays";
}

TEST_F(SessionTokenTest, WithoutASecretStoreTheFileIsUsedTheUserToldAndItGoesAtSignOut)
{
    TokenService service(true);
    launch(service.url(), std::make_shared<NoSecretStore>());
    signIn();
    const QString file = m_credentials->sessionTokens().filePath();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(file); }));
    ASSERT_TRUE(waitUntil([&] { return !alertText().isEmpty(); }));
    EXPECT_EQ(alertText(),
              QStringLiteral("提示|本机没有可用的密钥存储，登录凭据已保存在仅您可读的文件中"));
    pressAlertButton(0);

    signOut();
    ASSERT_TRUE(waitUntil([&] { return !service.signOuts().empty(); }));
    EXPECT_EQ(service.signOuts()[0].authorization, "Bearer " + kToken);
    EXPECT_FALSE(QFile::exists(file));

    // Told once: the next sign-in keeps its token in the file without a word.
    signIn();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(file); }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(alertText().isEmpty());
}

TEST_F(SessionTokenTest, AnOlderServiceGivesNoTokenAndSigningOutSendsNothing)
{
    TokenService service(false);
    auto secrets = std::make_shared<MemorySecretStore>();
    launch(service.url(), secrets);
    signIn();
    signOut();
    // Signing in again goes to the service after anything the sign-out sent.
    signIn();
    EXPECT_EQ(service.signIns(), 2);
    EXPECT_TRUE(service.signOuts().empty());
    // The password is kept (and, once its verifier is made, the offline
    // sign-in's device key), never a token.
    EXPECT_TRUE(secrets->secrets.contains(kAccount));
    EXPECT_FALSE(secrets->secrets.contains(kTokenKey));
}

TEST_F(SessionTokenTest, AnOfflineSignInKeepsTheTokenStored)
{
    auto secrets = std::make_shared<MemorySecretStore>();
    {
        TokenService service(true);
        launch(service.url(), secrets);
        signIn();
        ASSERT_TRUE(waitUntil([&] {
            return m_credentials->offlineVerifiers().find(kAccount).has_value();
        })) << "the device learns the password for offline sign-in";
        ASSERT_EQ(keptToken(), QString::fromStdString(kToken));
    }
    // The service is gone: the next start signs in offline.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    launch(unreachable, secrets);
    signIn();
    EXPECT_EQ(m_signIn->session().userName(), kAccount);
    EXPECT_EQ(keptToken(), QString::fromStdString(kToken));

    // Signing out with the service unreachable still deletes the token.
    pressAlertButton(0); // the offline notice
    signOut();
    ASSERT_TRUE(waitUntil([&] { return !secrets->secrets.contains(kTokenKey); }));
    EXPECT_TRUE(keptToken().isEmpty());
}

// The real service: the token it hands out opens its progress service until
// the next start's sign-in replaces it or 注销登录 revokes it, after which it
// is refused there.
TEST_F(SessionTokenTest, TheRealServicesTokenWorksUntilSignOutRevokesIt)
{
    ServerProcess server;
    ASSERT_TRUE(server.isRunning());
    const QUrl url(server.url());
    httplib::Client client(url.host().toStdString(), url.port());
    const auto registered = client.Get(
        QStringLiteral("/mobile/register.php?command=register&account=%1&md5=%2&name=&phone=&qq=")
            .arg(kAccount, md5HexDigest(kPassword))
            .toStdString());
    ASSERT_TRUE(registered && registered->body == "true");
    auto secrets = std::make_shared<MemorySecretStore>();
    launch(server.url(), secrets);
    signIn();
    ASSERT_TRUE(waitUntil([&] { return secrets->secrets.contains(kTokenKey); }));
    const std::string first = keptToken().toStdString();
    // Asked a few times a second: the service slows a client that asks faster.
    const auto progressStatus = [&client](const std::string& token) {
        QThread::msleep(200);
        const auto reply =
            client.Get("/sync/v1/changes?subject=zyys", {{"Authorization", "Bearer " + token}});
        return reply ? reply->status : 0;
    };
    EXPECT_EQ(progressStatus(first), 200);

    launch(server.url(), secrets);
    signIn();
    // Kept once the token it replaces has been handed back.
    ASSERT_TRUE(waitUntil([&] {
        const QString kept = keptToken();
        return !kept.isEmpty() && kept.toStdString() != first;
    }));
    const std::string token = keptToken().toStdString();
    EXPECT_EQ(progressStatus(token), 200);
    EXPECT_TRUE(waitUntil([&] { return progressStatus(first) == 401; }))
        << "the token the new sign-in replaced is still live on the service";

    signOut();
    EXPECT_TRUE(waitUntil([&] { return progressStatus(token) == 401; }))
        << "the service still takes the token after 注销登录";
    EXPECT_TRUE(keptToken().isEmpty());
}

} // namespace
