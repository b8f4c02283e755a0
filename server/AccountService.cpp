#include "server/AccountService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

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

ServiceReply tooMany(const QString& text, std::chrono::seconds wait)
{
    ServiceReply refusal = ServiceReply::text(429, text.arg(qint64(wait.count())));
    refusal.headers.emplace_back("Retry-After", std::to_string(wait.count()));
    return refusal;
}

ServiceReply tooFrequent(std::chrono::seconds wait)
{
    return tooMany(QStringLiteral("请求过于频繁，请%1秒后再试"), wait);
}

ServiceReply tooManyFailures(std::chrono::seconds wait)
{
    return tooMany(QStringLiteral("登录失败次数过多，请%1秒后再试"), wait);
}

// Control characters (NUL, line breaks, escapes) belong in no stored field.
bool hasControlCharacters(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

} // namespace

AccountService::AccountService(AccountStore& store, SessionTokens& sessions, Options options)
    : m_store(store), m_sessions(sessions), m_throttle(options.throttle),
      m_signIns(options.signIns), m_registrations(options.registrations)
{
}

void AccountService::install(HttpServer::Routes& routes)
{
    routes.add(
        "/mobile/register.php", HttpServer::Work::Blocking,
        [this](const ServiceRequest& request) { return handle(request); },
        [this](const ServiceRequest& request) { return admit(request); });
}

HttpServer::Admission AccountService::admit(const ServiceRequest& request)
{
    const QString command = request.param(QStringLiteral("command"));
    const QString address = QString::fromStdString(request.remoteAddress);
    const auto now = SignInThrottle::Clock::now();
    HttpServer::Admission admission;
    if (command == u"login") {
        if (const std::chrono::seconds wait = m_signIns.take(address, now); wait.count() > 0) {
            admission.refusal = tooFrequent(wait);
            return admission;
        }
        const SignInThrottle::Verdict verdict =
            m_throttle.verdict(request.param(QStringLiteral("account")), address, now);
        if (verdict.refuseFor.count() > 0)
            admission.refusal = tooManyFailures(verdict.refuseFor);
        admission.delay = verdict.slowBy;
    } else if (command == u"register") {
        if (const std::chrono::seconds wait = m_registrations.take(address, now); wait.count() > 0)
            admission.refusal = tooFrequent(wait);
    }
    return admission;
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
    // Checked again: failures may have come in while this request waited.
    const QString address = QString::fromStdString(request.remoteAddress);
    const SignInThrottle::Verdict verdict =
        m_throttle.verdict(account, address, SignInThrottle::Clock::now());
    if (verdict.refuseFor.count() > 0)
        return tooManyFailures(verdict.refuseFor);
    QJsonArray reply;
    // Malformed names and digests cost the same as wrong passwords.
    const bool wellFormed =
        kAccountName.match(account).hasMatch() && kDigest.match(digest).hasMatch();
    if (wellFormed && m_store.checkPassword(account, digest)) {
        m_throttle.recordSuccess(account, address);
        QJsonObject signedIn{{QStringLiteral("Account"), account}, {QStringLiteral("md5"), digest}};
        // Without a session the account still signs in; only progress
        // requests need one, and they say so.
        if (const std::optional<SessionTokens::Issued> session = m_sessions.issue(account)) {
            signedIn.insert(QStringLiteral("token"), session->token);
            signedIn.insert(QStringLiteral("expires"), session->expires.toString(Qt::ISODate));
        }
        reply.append(signedIn);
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
    if (hasControlCharacters(name) || hasControlCharacters(phone) || hasControlCharacters(qq))
        return answer(QStringLiteral("填写的信息含有非法字符"));
    switch (m_store.registerAccount(account, digest, name, phone, qq)) {
    case AccountStore::RegisterResult::Registered: return answer(QStringLiteral("true"));
    case AccountStore::RegisterResult::Taken: return answer(QStringLiteral("该用户名已被注册"));
    case AccountStore::RegisterResult::Failed: break;
    }
    return ServiceReply::text(500, QStringLiteral("服务器内部错误，请稍后再试"));
}
