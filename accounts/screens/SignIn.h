#pragma once

#include "accounts/AccountClient.h"
#include "platform/ViewController.h"
#include "session/Session.h"
#include "shell/AppDelegate.h"
#include "workspace/CredentialStore.h"

#include <QObject>

#include <functional>
#include <memory>

// Signing in on one application: the login screen it opens with talks to
// the account client, and a sign-in the client accepted makes the user's
// Session (ending the one before), brings back their font size and night
// mode, and puts the home screen made for that session in the window.
// Signing out is the home screen's: it ends its session and shows the login
// screen again, and the account client lets go of the account's session token.
class SignIn : public QObject {
    Q_OBJECT

public:
    using HomeScreenFactory = std::function<ViewController*(const std::shared_ptr<Session>&)>;

    // Registers the login and home screens with app.
    SignIn(AppDelegate& app, Session::Device device, std::unique_ptr<AccountClient> client,
           HomeScreenFactory homeScreen, QObject* parent = nullptr);
    ~SignIn() override;

    AccountClient& client() { return *m_client; }
    // The signed-in user's session; null before the first sign-in.
    const std::shared_ptr<Session>& session() const { return m_session; }

    // The client accepted signedIn: the user's session begins. A sign-in
    // while the service could not be reached says so on the home screen.
    void complete(const SignedIn& signedIn);

    // The store the application keeps the last account in.
    static std::shared_ptr<CredentialStore> defaultCredentialStore();

private:
    AppDelegate& m_app;
    Session::Device m_device;
    std::unique_ptr<AccountClient> m_client;
    HomeScreenFactory m_homeScreen;
    std::shared_ptr<Session> m_session;
};
