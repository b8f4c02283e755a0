#include "server/AccountService.h"

#include "server/HttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Anchored to the whole text: "^…$" also takes a value ending in a newline.
const QRegularExpression
    kAccountName(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-zA-Z_]{1,32}")));
const QRegularExpression
    kDigest(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{32}")));
constexpr qsizetype kMaxFieldLength = 64;

ServiceReply answer(const QString& text)
{
    return ServiceReply::text(200, text);
}

} // namespace

AccountService::AccountService(AccountStore& store, SignInThrottle::Policy throttle)
    : m_store(store), m_throttle(throttle)
{
}

void AccountService::install(HttpServer& server)
{
    server.route("/mobile/register.php", HttpServer::Work::Blocking,
                 [this](const ServiceRequest& request) { return handle(request); });
}

ServiceReply AccountService::handle(const ServiceRequest& request)
{
    if (!request.hasParam(QStringLiteral("account")) || !request.hasParam(QStringLiteral("md5")))
        return ServiceReply::text(400, QStringLiteral("缺少参数"));
    const QString command = request.param(QStringLiteral("command"));
    const QString account = request.param(QStringLiteral("account"));
    const QString digest = request.param(QStringLiteral("md5"));
    if (command == u"login")
        return signIn(request, account, digest);
    if (command == u"register")
        return registerAccount(request, account, digest);
    return ServiceReply::text(400, QStringLiteral("未知的命令"));
}

ServiceReply AccountService::signIn(const ServiceRequest& request, const QString& account,
                                    const QString& digest)
{
    const QString address = QString::fromStdString(request.remoteAddress);
    const std::chrono::seconds wait =
        m_throttle.waitBefore(account, address, SignInThrottle::Clock::now());
    if (wait.count() > 0) {
        ServiceReply refusal = ServiceReply::text(
            429, QStringLiteral("登录失败次数过多，请%1秒后再试").arg(qint64(wait.count())));
        refusal.headers.emplace_back("Retry-After", std::to_string(wait.count()));
        return refusal;
    }
    QJsonArray reply;
    // Malformed names and digests cost the same as wrong passwords.
    const bool wellFormed =
        kAccountName.match(account).hasMatch() && kDigest.match(digest).hasMatch();
    if (wellFormed && m_store.checkPassword(account, digest)) {
        m_throttle.recordSuccess(account);
        reply.append(
            QJsonObject{{QStringLiteral("Account"), account}, {QStringLiteral("md5"), digest}});
    } else {
        if (!wellFormed)
            m_store.checkPassword(QString(), digest);
        m_throttle.recordFailure(account, address, SignInThrottle::Clock::now());
    }
    return ServiceReply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

ServiceReply AccountService::registerAccount(const ServiceRequest& request, const QString& account,
                                             const QString& digest)
{
    const QString name = request.param(QStringLiteral("name"));
    const QString phone = request.param(QStringLiteral("phone"));
    const QString qq = request.param(QStringLiteral("qq"));
    if (!kAccountName.match(account).hasMatch())
        return answer(QStringLiteral("用户名只能是数字字母下划线"));
    if (!kDigest.match(digest).hasMatch())
        return answer(QStringLiteral("密码格式不正确"));
    if (name.size() > kMaxFieldLength || phone.size() > kMaxFieldLength ||
        qq.size() > kMaxFieldLength)
        return answer(QStringLiteral("填写的信息过长"));
    switch (m_store.registerAccount(account, digest, name, phone, qq)) {
    case AccountStore::RegisterResult::Registered: return answer(QStringLiteral("true"));
    case AccountStore::RegisterResult::Taken: return answer(QStringLiteral("该用户名已被注册"));
    case AccountStore::RegisterResult::Failed: break;
    }
    return ServiceReply::text(500, QStringLiteral("服务器内部错误，请稍后再试"));
}
