#include "workspace/OfflineVerifier.h"

#include "platform/core/MainThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

Q_LOGGING_CATEGORY(lcOffline, "orvane.offline")

namespace {

const QString kAccounts = QStringLiteral("accounts");
const QString kSalt = QStringLiteral("salt");
const QString kIterations = QStringLiteral("iterations");
const QString kKey = QStringLiteral("key");

// A file could hold any count: more than this would stall the sign-in.
constexpr int kMostIterations = 10'000'000;

std::optional<QByteArray> pbkdf2(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(PasswordVerifier::kKeyBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        return std::nullopt;
    return key;
}

QJsonObject readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(kAccounts).toObject();
}

// Who hears an answer: context while it exists, the application when none was named.
QObject* receiverOf(QObject* context)
{
    return context ? context : QCoreApplication::instance();
}

// Whether the object a caller named is still there; no object named counts as there.
class Listener {
public:
    explicit Listener(QObject* context) : m_context(context), m_named(context != nullptr) {}
    bool alive() const { return !m_named || m_context; }

private:
    QPointer<QObject> m_context;
    bool m_named;
};

} // namespace

std::optional<PasswordVerifier> PasswordVerifier::derive(const QString& password, int iterations)
{
    PasswordVerifier made;
    made.salt.resize(kSaltBytes);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(made.salt.data()), kSaltBytes) != 1)
        return std::nullopt;
    made.iterations = iterations;
    std::optional<QByteArray> key = pbkdf2(password, made.salt, iterations);
    if (!key)
        return std::nullopt;
    made.key = *key;
    return made;
}

bool PasswordVerifier::isWellFormed() const
{
    return salt.size() == kSaltBytes && key.size() == kKeyBytes && iterations > 0 &&
           iterations <= kMostIterations;
}

bool PasswordVerifier::matches(const QString& password) const
{
    if (!isWellFormed())
        return false;
    const std::optional<QByteArray> candidate = pbkdf2(password, salt, iterations);
    return candidate && CRYPTO_memcmp(candidate->constData(), key.constData(), kKeyBytes) == 0;
}

OfflineVerifiers::OfflineVerifiers(QString filePath) : m_filePath(std::move(filePath)) {}

std::optional<PasswordVerifier> OfflineVerifiers::find(const QString& account) const
{
    const QJsonObject entry = readAll(m_filePath).value(account).toObject();
    PasswordVerifier verifier;
    verifier.salt = QByteArray::fromBase64(entry.value(kSalt).toString().toLatin1());
    verifier.iterations = entry.value(kIterations).toInt();
    verifier.key = QByteArray::fromBase64(entry.value(kKey).toString().toLatin1());
    if (!verifier.isWellFormed())
        return std::nullopt;
    return verifier;
}

bool OfflineVerifiers::write(const QString& account,
                             const std::optional<PasswordVerifier>& verifier) const
{
    QJsonObject accounts = readAll(m_filePath);
    if (verifier) {
        accounts.insert(account,
                        QJsonObject{{kSalt, QString::fromLatin1(verifier->salt.toBase64())},
                                    {kIterations, verifier->iterations},
                                    {kKey, QString::fromLatin1(verifier->key.toBase64())}});
    } else {
        accounts.remove(account);
    }
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(QJsonObject{{kAccounts, accounts}}).toJson());
    const bool written = file.commit();
    if (!written)
        qCInfo(lcOffline) << "offline sign-in not kept:" << file.errorString();
    return written;
}

void OfflineVerifiers::remember(const QString& account, const QString& password, QObject* context,
                                std::function<void(bool)> done)
{
    // The file is written even when context has gone; only done is tied to it.
    runThenOnMainThread(
        QCoreApplication::instance(), [password] { return PasswordVerifier::derive(password); },
        [path = m_filePath, account, listener = Listener(context),
         done](const std::optional<PasswordVerifier>& verifier) {
            const bool written = verifier && OfflineVerifiers(path).write(account, verifier);
            if (!verifier)
                qCInfo(lcOffline) << "offline sign-in not kept: no random salt";
            if (done && listener.alive())
                done(written);
        });
}

void OfflineVerifiers::forgetIfMatches(const QString& account, const QString& password,
                                       QObject* context, std::function<void()> done)
{
    const std::optional<PasswordVerifier> kept = find(account);
    if (!kept) {
        MainThreadReceiver(receiverOf(context)).post([done] {
            if (done)
                done();
        });
        return;
    }
    runThenOnMainThread(
        QCoreApplication::instance(), [password, kept = *kept] { return kept.matches(password); },
        [path = m_filePath, account, kept = *kept, listener = Listener(context), done](bool stale) {
            const OfflineVerifiers store(path);
            // Only the verifier that was checked: one written meanwhile stays.
            const std::optional<PasswordVerifier> now = store.find(account);
            if (stale && now && now->key == kept.key)
                store.write(account, std::nullopt);
            if (done && listener.alive())
                done();
        });
}

void OfflineVerifiers::check(const QString& account, const QString& password, QObject* context,
                             std::function<void(Result<void>)> done) const
{
    const std::optional<PasswordVerifier> kept = find(account);
    if (!kept) {
        MainThreadReceiver(receiverOf(context)).post([done] {
            done(Failure{QStringLiteral("无法连接服务器，请检查网络")});
        });
        return;
    }
    runThenOnMainThread(
        receiverOf(context), [password, kept = *kept] { return kept.matches(password); },
        [done](bool accepted) {
            done(accepted ? Result<void>() : Result<void>(Failure{QStringLiteral("登录失败")}));
        });
}
