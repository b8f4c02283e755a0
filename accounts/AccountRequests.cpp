#include "accounts/AccountRequests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

namespace AccountRequests {
namespace {

QByteArray encoded(const QString& value)
{
    return QUrl::toPercentEncoding(value);
}

QUrl atPath(const QString& serviceUrl, const QByteArray& pathAndQuery)
{
    QByteArray base = serviceUrl.toUtf8();
    while (base.endsWith('/'))
        base.chop(1);
    return QUrl::fromEncoded(base + pathAndQuery, QUrl::StrictMode);
}

QUrl withQuery(const QString& serviceUrl, const QByteArray& query)
{
    return atPath(serviceUrl, "/mobile/register.php?" + query);
}

std::optional<QString> strictUtf8(const QByteArray& body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The first element of the text's first bracketed array, when it is an object.
std::optional<QJsonObject> firstReplyObject(const QByteArray& body)
{
    const std::optional<QString> text = strictUtf8(body);
    if (!text)
        return std::nullopt;
    const qsizetype open = text->indexOf(u'[');
    const qsizetype close = open < 0 ? -1 : text->indexOf(u']', open);
    if (close < 0)
        return std::nullopt;
    const QJsonDocument document =
        QJsonDocument::fromJson(text->mid(open, close - open + 1).toUtf8());
    if (!document.isArray() || document.array().isEmpty() || !document.array().first().isObject())
        return std::nullopt;
    return document.array().first().toObject();
}

} // namespace

bool isAsciiWord(const QString& text)
{
    // Anchored to the whole text: "^…$" would also take a name ending in a newline.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-zA-Z_]+")));
    return !text.isEmpty() && pattern.match(text).hasMatch();
}

QUrl loginUrl(const QString& serviceUrl, const QString& account, const QString& passwordDigest)
{
    return withQuery(serviceUrl, "command=login&account=" + encoded(account) +
                                     "&md5=" + encoded(passwordDigest));
}

QUrl registerUrl(const QString& serviceUrl, const QString& account, const QString& passwordDigest,
                 const QString& name, const QString& phone, const QString& qq)
{
    return withQuery(serviceUrl, "command=register&account=" + encoded(account) +
                                     "&md5=" + encoded(passwordDigest) + "&name=" + encoded(name) +
                                     "&phone=" + encoded(phone) + "&qq=" + encoded(qq));
}

bool loginReplyMatches(const QByteArray& body, const QString& account,
                       const QString& passwordDigest)
{
    const std::optional<QJsonObject> first = firstReplyObject(body);
    if (!first)
        return false;
    const QJsonValue replyAccount = first->value(QStringLiteral("Account"));
    const QJsonValue replyDigest = first->value(QStringLiteral("md5"));
    return replyAccount.isString() && replyDigest.isString() &&
           replyAccount.toString() == account && replyDigest.toString() == passwordDigest;
}

std::optional<SessionToken> loginReplyToken(const QByteArray& body)
{
    const std::optional<QJsonObject> first = firstReplyObject(body);
    if (!first)
        return std::nullopt;
    const QJsonValue token = first->value(QStringLiteral("token"));
    const QJsonValue expires = first->value(QStringLiteral("expires"));
    if (!token.isString() || !expires.isString())
        return std::nullopt;
    return SessionToken::from(token.toString(), expires.toString());
}

QUrl signOutUrl(const QString& serviceUrl)
{
    return atPath(serviceUrl, "/sync/v1/signout");
}

QString loginRefusal(int status, const QByteArray& body)
{
    if (status != 429 && status != 503)
        return {};
    constexpr qsizetype kLongestShown = 100;
    const std::optional<QString> text = strictUtf8(body);
    if (text && !text->trimmed().isEmpty() && text->size() <= kLongestShown)
        return text->trimmed();
    return status == 429 ? QStringLiteral("登录失败次数过多，请稍后再试")
                         : QStringLiteral("服务器繁忙，请稍后再试");
}

RegisterReply readRegisterReply(const QByteArray& body)
{
    const std::optional<QString> text = strictUtf8(body);
    if (!text)
        return {false, QString()};
    return {text->contains(QStringLiteral("true")), *text};
}

} // namespace AccountRequests
