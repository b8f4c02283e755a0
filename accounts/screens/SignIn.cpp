/*
 * Connects signing in to the application. The constructor gives the AppDelegate a login-screen
 * factory and a home-screen factory that reads m_session at the moment it is called. complete
 * replaces any previous session, wires sign-out and sync to the account client, applies the user's
 * display settings, shows the home screen, and gathers offline and password notices into one
 * alert. The destructor ends whatever session is still live.
 */
#include "accounts/screens/SignIn.h"

#include "accounts/screens/LoginViewController.h"
#include "platform/AlertView.h"
#include "workspace/AppFolders.h"

SignIn::SignIn(AppDelegate& app, Session::Device device, std::unique_ptr<AccountClient> client,
               HomeScreenFactory homeScreen, QObject* parent)
    : QObject(parent), m_app(app), m_device(std::move(device)), m_client(std::move(client)),
      m_homeScreen(std::move(homeScreen))
{
    // Both factories capture this, so SignIn must outlive every call app makes to them.
    m_app.setLoginScreenFactory([this] { return new LoginViewController(*this); });
    m_app.setHomeScreenFactory([this] { return m_homeScreen(m_session); });
}

SignIn::~SignIn()
{
    if (m_session)
        m_session->end();
}

void SignIn::complete(const SignedIn& signedIn)
{
    // Nothing of the previous user's stays open: their bank and store close.
    if (m_session)
        m_session->end();
    m_session = std::make_shared<Session>(signedIn.account, m_device);
    // The account is captured by value, so a later sign-out releases that account's token even
    // after another sign-in.
    connect(m_session.get(), &Session::signedOut, this,
            [this, account = signedIn.account] { m_client->signOut(account); });
    // Offline too: the changes wait in the store until the service answers.
    m_session->syncController().setAccess(
        {m_client->serviceUrl(),
         [client = QPointer<AccountClient>(m_client.get()),
          account = signedIn.account](QObject* context, std::function<void(QString)> done) {
             // If the client is destroyed before sync asks for a token, done receives an empty
             // string instead of a call on a destroyed object.
             if (client)
                 client->findSessionToken(account, context, std::move(done));
             else
                 done({});
         }});
    // The user's display settings are applied before the home screen is shown.
    m_app.applyDisplaySettings(m_session->dbModel().displaySettings());
    m_app.showHomeScreen();
    QStringList notices;
    if (signedIn.offline)
        notices.append(QStringLiteral("离线模式：无法连接服务器，学习记录保存在本机"));
    if (!signedIn.passwordNotKept.isEmpty())
        notices.append(signedIn.passwordNotKept);
    // An offline sign-in whose password was not kept shows both notices in one alert, separated by
    // a blank line.
    if (!notices.isEmpty())
        AlertView::showNotice(notices.join(QStringLiteral("\n\n")), m_app.window());
}

std::shared_ptr<CredentialStore> SignIn::defaultCredentialStore()
{
    return std::make_shared<CredentialStore>(AppFolders::preferencesFile(),
                                             std::make_shared<KeychainSecretStore>());
}
