#include "accounts/AccountClient.h"

#include "accounts/AccountRequests.h"
#include "workspace/Digest.h"

AccountClient::AccountClient(QString serviceUrl, int timeoutMs,
                             std::shared_ptr<CredentialStore> credentials, QObject* parent)
    : QObject(parent), m_serviceUrl(std::move(serviceUrl)), m_timeoutMs(timeoutMs),
      m_credentials(std::move(credentials))
{
}

AccountClient::~AccountClient() = default;

void AccountClient::send(const QUrl& url, std::function<void(HttpRequest*)> finished,
                         std::function<void()> failed)
{
    // Replacing the request abandons the one in flight: its signals die with it.
    m_request = std::make_unique<HttpRequest>(url);
    m_request->setTimeout(m_timeoutMs);
    connect(m_request.get(), &HttpRequest::finished, this, std::move(finished));
    connect(m_request.get(), &HttpRequest::failed, this,
            [failed = std::move(failed)] { failed(); });
    m_request->startAsynchronous();
}

Result<> AccountClient::login(const QString& account, const QString& password, QObject* context,
                              Done done)
{
    if (!AccountRequests::isAsciiWord(account))
        return Failure{QStringLiteral("用户名只能是数字字母下划线！")};
    if (password.isEmpty())
        return Failure{QStringLiteral("密码不能为空！")};
    const QPointer<QObject> receiver(context);
    send(
        AccountRequests::loginUrl(m_serviceUrl, account, md5HexDigest(password)),
        [this, account, password, receiver, done](HttpRequest* request) {
            if (receiver)
                loginReplied(request, account, password, done);
        },
        [this, account, password, receiver, done] {
            loginUnanswered(account, password, receiver, done);
        });
    return {};
}

void AccountClient::loginReplied(HttpRequest* request, const QString& account,
                                 const QString& password, const Done& done)
{
    const int status = request->responseStatusCode();
    const QString refusal = AccountRequests::loginRefusal(status, request->responseData());
    if (!refusal.isEmpty()) {
        done(Failure{refusal});
        return;
    }
    if (!AccountRequests::loginReplyMatches(request->responseData(), account,
                                            md5HexDigest(password))) {
        // The service itself said no (a proxy's error page says nothing of
        // the password): a verifier here that takes it has gone stale.
        if (status == 200)
            m_credentials->offlineVerifiers().forgetIfMatches(account, password);
        done(Failure{QStringLiteral("登录失败")});
        return;
    }
    // A service too old to hand out tokens leaves the one kept as it is.
    if (const std::optional<SessionToken> token =
            AccountRequests::loginReplyToken(request->responseData())) {
        m_tokenAccount = account;
        m_token = token;
        // The token this one replaces (a sign-in at each start) is given back,
        // so that no session of this device stays live on the service unused.
        // The store answers in the order it is asked: the look sees the token
        // from before the save.
        m_credentials->sessionTokens().find(
            account, this,
            [this, fresh = token->token](const std::optional<SessionToken>& replaced) {
                if (replaced && replaced->token != fresh)
                    revoke(*replaced);
            });
        m_credentials->sessionTokens().save(account, *token);
    }
    done(accept(account, password, false));
}

// No answer at all (refused, timed out, no such host): an account that
// signed in here before may go on offline.
void AccountClient::loginUnanswered(const QString& account, const QString& password,
                                    const QPointer<QObject>& context, const Done& done)
{
    if (!context)
        return;
    m_credentials->offlineVerifiers().check(
        account, password, context, [this, account, password, done](const Result<void>& checked) {
            if (!checked) {
                done(Failure{checked.message()});
                return;
            }
            done(accept(account, password, true));
        });
}

Result<> AccountClient::registerAccount(const Registration& form, QObject* context, Done done)
{
    if (!AccountRequests::isAsciiWord(form.account))
        return Failure{QStringLiteral("用户名只能是数字字母下划线！")};
    if (form.password.size() < kMinimumPasswordLength)
        return Failure{QStringLiteral("密码不能少于6位！")};
    if (form.passwordAgain != form.password)
        return Failure{QStringLiteral("两次输入的密码不一致！")};
    const QPointer<QObject> receiver(context);
    send(
        AccountRequests::registerUrl(m_serviceUrl, form.account, md5HexDigest(form.password),
                                     form.name, form.phone, form.qq),
        [this, form, receiver, done](HttpRequest* request) {
            if (!receiver)
                return;
            const AccountRequests::RegisterReply reply =
                AccountRequests::readRegisterReply(request->responseData());
            if (!reply.registered) {
                done(Failure{QStringLiteral("注册失败![%1]").arg(reply.text)});
                return;
            }
            done(accept(form.account, form.password, false));
        },
        [receiver, done] {
            if (receiver)
                done(Failure{QStringLiteral("无法连接服务器，请检查网络")});
        });
    return {};
}

SignedIn AccountClient::accept(const QString& account, const QString& password, bool offline)
{
    // Only the service's word makes a verifier.
    if (!offline)
        m_credentials->offlineVerifiers().remember(account, password);
    const Result<> kept = m_credentials->save(account, password);
    return {account, password, offline, kept.message()};
}

void AccountClient::findSessionToken(const QString& account, QObject* context,
                                     std::function<void(QString)> done)
{
    if (m_token && m_tokenAccount == account && m_token->isLive()) {
        done(m_token->token);
        return;
    }
    m_credentials->sessionTokens().find(
        account, context, [done = std::move(done)](const std::optional<SessionToken>& token) {
            done(token ? token->token : QString());
        });
}

void AccountClient::signOut(const QString& account)
{
    if (m_tokenAccount == account)
        m_token.reset();
    m_credentials->sessionTokens().take(account, this,
                                        [this](const std::optional<SessionToken>& token) {
                                            if (token)
                                                revoke(*token);
                                        });
}

void AccountClient::revoke(const SessionToken& token)
{
    auto* request = new HttpRequest(AccountRequests::signOutUrl(m_serviceUrl), this);
    request->setTimeout(m_timeoutMs);
    request->setPostBody({});
    request->setRawHeader("Authorization", "Bearer " + token.token.toLatin1());
    connect(request, &HttpRequest::finished, request, &QObject::deleteLater);
    connect(request, &HttpRequest::failed, request, &QObject::deleteLater);
    request->startAsynchronous();
}
