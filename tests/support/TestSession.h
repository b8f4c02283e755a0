#pragma once

#include "accounts/screens/SignIn.h"
#include "catalogue/DownLoadModel.h"
#include "session/Session.h"
#include "shell/AppDelegate.h"

#include <QString>

#include <memory>

// What a session takes from the device, on the test run's folders.
Session::Device testDevice(DownLoadModel* downloads = nullptr);

// A session of user on the test run's folders, without the application.
std::shared_ptr<Session> testSession(const QString& user, DownLoadModel* downloads = nullptr);

// The application's sign-in as main() wires it, on the test run's folders:
// the device's downloads and a SignIn on app whose home screen is homeScreen.
class TestSignIn {
public:
    TestSignIn(AppDelegate& app, SignIn::HomeScreenFactory homeScreen,
               std::shared_ptr<CredentialStore> credentials = SignIn::defaultCredentialStore());

    // user signs in as if the service had accepted them.
    void as(const QString& user);
    Session& session() const { return *m_signIn.session(); }
    SignIn& signIn() { return m_signIn; }
    DownLoadModel& downloads() { return m_downloads; }

private:
    DownLoadModel m_downloads;
    SignIn m_signIn;
};
