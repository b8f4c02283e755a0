#include "tests/support/TestSession.h"

#include "workspace/AppFolders.h"
#include "workspace/Configuration.h"

Session::Device testDevice(DownLoadModel* downloads)
{
    return {AppFolders::documents(), AppFolders::caches(), Configuration::bankPassphrase(),
            downloads};
}

std::shared_ptr<Session> testSession(const QString& user, DownLoadModel* downloads)
{
    return std::make_shared<Session>(user, testDevice(downloads));
}

TestSignIn::TestSignIn(AppDelegate& app, SignIn::HomeScreenFactory homeScreen,
                       std::shared_ptr<CredentialStore> credentials)
    : m_downloads(AppFolders::caches(), Configuration::bankPassphrase()),
      m_signIn(app, testDevice(&m_downloads),
               std::make_unique<AccountClient>(Configuration::accountServiceUrl(),
                                               Configuration::requestTimeoutMs(),
                                               std::move(credentials)),
               std::move(homeScreen))
{
}

void TestSignIn::as(const QString& user)
{
    m_signIn.complete({user, QString(), false, QString()});
}
