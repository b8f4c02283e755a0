#include "workspace/SessionTokenStore.h"

#include "workspace/DataNotices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

Q_LOGGING_CATEGORY(lcSessionToken, "orvane.sessiontoken")

namespace {

const QString kAccount = QStringLiteral("account");
const QString kToken = QStringLiteral("token");
const QString kExpires = QStringLiteral("expires");
// Set once the user has heard that tokens go to a file.
const QString kToldOfFileKey = QStringLiteral("session_token_in_file_told");

// Account names are digits, letters and "_": no key of this form is a password's.
QString secretKey(const QString& account)
{
    return QStringLiteral("session-token:") + account;
}

QJsonObject toJson(const SessionToken& token)
{
    return {{kToken, token.token}, {kExpires, token.expires.toString(Qt::ISODate)}};
}

std::optional<SessionToken> liveFromJson(const QJsonObject& kept)
{
    std::optional<SessionToken> token =
        SessionToken::from(kept.value(kToken).toString(), kept.value(kExpires).toString());
    if (token && !token->isLive())
        return std::nullopt;
    return token;
}

// The file's token when the file names account; it may have expired.
std::optional<QJsonObject> fileEntry(const QString& filePath, const QString& account)
{
    QFile file(filePath);
    if (account.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject kept = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    if (kept.value(kAccount).toString() != account)
        return std::nullopt;
    return kept;
}

void removeFileOf(const QString& filePath, const QString& account)
{
    if (fileEntry(filePath, account) && !QFile::remove(filePath))
        qCInfo(lcSessionToken) << "session token file not deleted:" << filePath;
}

// Replaces the file with account's token, owner-only before a byte of it is
// written; the user hears of it the first time.
void saveInFile(const QString& filePath, const QString& preferencesFile, const QString& account,
                const SessionToken& token)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QSaveFile out(filePath);
    QJsonObject kept = toJson(token);
    kept.insert(kAccount, account);
    if (!out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        out.write(QJsonDocument(kept).toJson()) < 0 || !out.commit()) {
        qCInfo(lcSessionToken) << "session token not kept: its file could not be written:"
                               << out.errorString();
        return;
    }
    QSettings preferences(preferencesFile, QSettings::IniFormat);
    if (preferences.value(kToldOfFileKey, false).toBool())
        return;
    DataNotices::post(QStringLiteral("本机没有可用的密钥存储，登录凭据已保存在仅您可读的文件中"));
    preferences.setValue(kToldOfFileKey, true);
}

} // namespace

std::optional<SessionToken> SessionToken::from(const QString& token, const QString& expires)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    if (!form.match(token).hasMatch())
        return std::nullopt;
    // A time without an offset would be read as local time: only UTC is taken.
    const QDateTime time = QDateTime::fromString(expires, Qt::ISODate);
    if (!time.isValid() || time.timeSpec() == Qt::LocalTime || time.offsetFromUtc() != 0)
        return std::nullopt;
    return SessionToken{token, time.toUTC()};
}

SessionTokenStore::SessionTokenStore(QString preferencesFile, std::shared_ptr<SecretStore> secrets)
    : m_preferencesFile(std::move(preferencesFile)),
      m_filePath(QFileInfo(m_preferencesFile)
                     .absoluteDir()
                     .filePath(QStringLiteral("session-token.json"))),
      m_secrets(std::move(secrets))
{
}

void SessionTokenStore::save(const QString& account, const SessionToken& token, QObject* context,
                             std::function<void()> done)
{
    const auto finished = [done = std::move(done)] {
        if (done)
            done();
    };
    if (!m_secrets) {
        saveInFile(m_filePath, m_preferencesFile, account, token);
        finished();
        return;
    }
    // The answer may come after this store has gone: it holds copies only.
    m_secrets->writeSecret(
        secretKey(account),
        QString::fromUtf8(QJsonDocument(toJson(token)).toJson(QJsonDocument::Compact)), context,
        [filePath = m_filePath, preferencesFile = m_preferencesFile, account, token,
         finished](bool written) {
            // The file, when it names the account, is taken before the store:
            // one left from an earlier refusal must not hide this token.
            if (written)
                removeFileOf(filePath, account);
            else
                saveInFile(filePath, preferencesFile, account, token);
            finished();
        });
}

void SessionTokenStore::find(const QString& account, QObject* context, Found done) const
{
    const auto answerLater = [context, &done](std::optional<SessionToken> token) {
        QMetaObject::invokeMethod(
            context ? context : QCoreApplication::instance(),
            [token, done = std::move(done)] { done(token); }, Qt::QueuedConnection);
    };
    // The file holds a token only when the store refused the newest one.
    if (const std::optional<QJsonObject> inFile = fileEntry(m_filePath, account)) {
        answerLater(liveFromJson(*inFile));
        return;
    }
    if (!m_secrets || account.isEmpty()) {
        answerLater(std::nullopt);
        return;
    }
    m_secrets->readSecret(
        secretKey(account), context, [done = std::move(done)](std::optional<QString> secret) {
            done(secret ? liveFromJson(QJsonDocument::fromJson(secret->toUtf8()).object())
                        : std::nullopt);
        });
}

void SessionTokenStore::take(const QString& account, QObject* context, Found done)
{
    // The store answers in the order it is asked: the read sees the token
    // before the deletion, and a token saved after this is not deleted.
    find(account, context, std::move(done));
    removeFileOf(m_filePath, account);
    if (m_secrets && !account.isEmpty())
        m_secrets->deleteSecret(secretKey(account), nullptr, {});
}
