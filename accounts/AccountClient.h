#pragma once

#include "platform/core/HttpRequest.h"
#include "platform/core/Result.h"
#include "workspace/CredentialStore.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// A sign-in the account service (or, while it cannot be reached, this
// device's verifier) accepted.
struct SignedIn {
    QString account;
    QString password;
    bool offline = false;    // accepted by the verifier, the service unreachable
    QString passwordNotKept; // why the password the user chose to keep was not kept
};

// What the registration form sends.
struct Registration {
    QString account;
    QString password;
    QString passwordAgain;
    QString name;
    QString phone;
    QString qq;
};

// The account service as the sign-in screens use it: checks the entries,
// sends the login and registration requests, reads their replies and falls
// back on this device's verifier when the service cannot be reached. An
// accepted sign-in is kept in the credential store for the next launch. It
// shows nothing: every outcome is a Result whose message the screen shows.
// One request at a time: a new one abandons the one in flight (a sign-out's
// revocation goes on beside them). Main thread.
class AccountClient : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const Result<SignedIn>&)>;

    AccountClient(QString serviceUrl, int timeoutMs, std::shared_ptr<CredentialStore> credentials,
                  QObject* parent = nullptr);
    ~AccountClient() override;

    CredentialStore& credentials() { return *m_credentials; }

    // Entries that fail the local checks send nothing: the failure comes
    // back at once and done is never called. Otherwise done is called once,
    // unless context has gone by then.
    Result<> login(const QString& account, const QString& password, QObject* context, Done done);
    Result<> registerAccount(const Registration& form, QObject* context, Done done);

    // The user signed out of account: its session token is deleted here
    // and, when it was live, revoked with the service in the background. The
    // service's answer is not waited for and changes nothing here.
    void signOut(const QString& account);

    static constexpr int kMinimumPasswordLength = 6;

    const QString& serviceUrl() const { return m_serviceUrl; }
    // account's live session token to done (empty when none is kept): the
    // one this client's last sign-in received, else the one kept for account.
    void findSessionToken(const QString& account, QObject* context,
                          std::function<void(QString)> done);

private:
    void send(const QUrl& url, std::function<void(HttpRequest*)> finished,
              std::function<void()> failed);
    void loginReplied(HttpRequest* request, const QString& account, const QString& password,
                      const Done& done);
    void loginUnanswered(const QString& account, const QString& password,
                         const QPointer<QObject>& context, const Done& done);
    void revoke(const SessionToken& token);
    // Keeps an accepted sign-in; online ones also teach the device's verifier.
    SignedIn accept(const QString& account, const QString& password, bool offline);

    QString m_serviceUrl;
    int m_timeoutMs;
    std::shared_ptr<CredentialStore> m_credentials;
    std::unique_ptr<HttpRequest> m_request;
    // The last sign-in's token, until it is kept (the secret store may be slow).
    QString m_tokenAccount;
    std::optional<SessionToken> m_token;
};
