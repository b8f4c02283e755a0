#include "server/SessionTokens.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <array>

namespace {

const QRegularExpression
    kToken(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));

QByteArray hashOf(const QString& token)
{
    return QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256);
}

} // namespace

SessionTokens::SessionTokens(AccountStore& store, std::function<Clock::time_point()> now)
    : m_store(store), m_now(std::move(now))
{
}

qint64 SessionTokens::nowSeconds() const
{
    return std::chrono::duration_cast<std::chrono::seconds>(m_now().time_since_epoch()).count();
}

std::optional<SessionTokens::Issued> SessionTokens::issue(const QString& account)
{
    std::array<quint32, 8> bits{};
    QRandomGenerator::system()->fillRange(bits.data(), bits.size());
    const QString token = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bits.data()), sizeof(bits)).toHex());
    const qint64 now = nowSeconds();
    const qint64 expires = now + kLifetime.count();
    if (!m_store.addSession(hashOf(token), account, now, expires))
        return std::nullopt;
    return Issued{token, QDateTime::fromSecsSinceEpoch(expires, Qt::UTC)};
}

std::optional<QString> SessionTokens::accountFor(const QString& token)
{
    if (!isWellFormed(token))
        return std::nullopt;
    const QByteArray hash = hashOf(token);
    const qint64 now = nowSeconds();
    const std::optional<AccountStore::Session> session = m_store.session(hash, now);
    if (!session)
        return std::nullopt;
    // Renewed at most once a day, so that a sync does not cost a write.
    // A renewal that fails leaves the session as it was, still live.
    const qint64 renewed = now + kLifetime.count();
    if (renewed - session->expires >= kRenewalStep.count())
        m_store.renewSession(hash, renewed);
    return session->account;
}

bool SessionTokens::revoke(const QString& token)
{
    return !isWellFormed(token) || m_store.removeSession(hashOf(token));
}

QString SessionTokens::bearerToken(std::string_view authorization)
{
    constexpr std::string_view scheme = "Bearer ";
    // The scheme's name is case-insensitive; the token is not.
    if (authorization.size() <= scheme.size() ||
        QLatin1String(authorization.data(), qsizetype(scheme.size()))
                .compare(QLatin1String(scheme.data(), qsizetype(scheme.size())),
                         Qt::CaseInsensitive) != 0)
        return {};
    const std::string_view rest = authorization.substr(scheme.size());
    const QString token = QString::fromLatin1(rest.data(), qsizetype(rest.size()));
    return isWellFormed(token) ? token : QString();
}

bool SessionTokens::isWellFormed(const QString& token)
{
    return kToken.match(token).hasMatch();
}
