#include "workspace/OfflineVerifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

Q_LOGGING_CATEGORY(lcOffline, "orvane.offline")

namespace {

const QString kAccounts = QStringLiteral("accounts");
const QString kDevice = QStringLiteral("device");
// Account names are letters, digits and "_": this name is never one of them.
const QString kDeviceKeyName = QStringLiteral("offline-signin:device-key");
constexpr int kDeviceKeyBytes = 32;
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

QJsonObject readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject accountsOf(const QJsonObject& file)
{
    return file.value(kAccounts).toObject();
}

QByteArray signature(const QJsonObject& accounts, const QByteArray& key)
{
    // Compact JSON of an object is one text: its keys come sorted.
    return QMessageAuthenticationCode::hash(QJsonDocument(accounts).toJson(QJsonDocument::Compact),
                                            key, QCryptographicHash::Sha256);
}

// Whether the file was written on this device: signed with its key, when it has one.
bool madeHere(const QJsonObject& file, const std::optional<QByteArray>& key)
{
    if (!key)
        return true;
    const QByteArray kept = QByteArray::fromBase64(file.value(kDevice).toString().toLatin1());
    const QByteArray expected = signature(accountsOf(file), *key);
    return kept.size() == expected.size() &&
           CRYPTO_memcmp(kept.constData(), expected.constData(), size_t(expected.size())) == 0;
}

std::optional<PasswordVerifier> verifierIn(const QJsonObject& accounts, const QString& account)
{
    const QJsonObject entry = accounts.value(account).toObject();
    PasswordVerifier verifier;
    verifier.salt = QByteArray::fromBase64(entry.value(kSalt).toString().toLatin1());
    verifier.iterations = entry.value(kIterations).toInt();
    verifier.key = QByteArray::fromBase64(entry.value(kKey).toString().toLatin1());
    if (!verifier.isWellFormed())
        return std::nullopt;
    return verifier;
}

// Hands call to the main thread, to context while it exists (to the
// application when there is none).
template <typename Call> void onMainThread(QObject* context, Call call)
{
    QMetaObject::invokeMethod(context ? context : QCoreApplication::instance(), std::move(call),
                              Qt::QueuedConnection);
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

class OfflineVerifiers::DeviceKey {
public:
    using Then = std::function<void(std::optional<QByteArray>)>;

    explicit DeviceKey(std::shared_ptr<SecretStore> secrets) : m_secrets(std::move(secrets)) {}

    // then hears the key: at once when it is known, else once the store has
    // answered (made and kept there first when create is set and it holds
    // none); nothing when the store does not answer, or there is no store.
    // On the main thread.
    static void get(const std::shared_ptr<DeviceKey>& self, bool create, Then then)
    {
        if (!self) {
            then(std::nullopt);
            return;
        }
        if (self->m_known) {
            then(self->m_known);
            return;
        }
        self->m_secrets->readSecret(
            kDeviceKeyName, nullptr, [self, create, then](std::optional<QString> kept) {
                const QByteArray key = QByteArray::fromBase64(kept.value_or(QString()).toLatin1());
                if (key.size() == kDeviceKeyBytes) {
                    self->m_known = key;
                    then(key);
                } else if (create) {
                    make(self, then);
                } else {
                    then(std::nullopt);
                }
            });
    }

private:
    static void make(const std::shared_ptr<DeviceKey>& self, const Then& then)
    {
        QByteArray made(kDeviceKeyBytes, Qt::Uninitialized);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(made.data()), kDeviceKeyBytes) != 1) {
            then(std::nullopt);
            return;
        }
        self->m_secrets->writeSecret(kDeviceKeyName, QString::fromLatin1(made.toBase64()), nullptr,
                                     [self, made, then](bool written) {
                                         if (written)
                                             self->m_known = made;
                                         then(written ? std::optional(made) : std::nullopt);
                                     });
    }

    std::shared_ptr<SecretStore> m_secrets;
    std::optional<QByteArray> m_known;
};

OfflineVerifiers::OfflineVerifiers(QString filePath, std::shared_ptr<SecretStore> secrets)
    : m_filePath(std::move(filePath)),
      m_deviceKey(secrets ? std::make_shared<DeviceKey>(std::move(secrets)) : nullptr)
{
}

std::optional<PasswordVerifier> OfflineVerifiers::find(const QString& account) const
{
    return verifierIn(accountsOf(readFile(m_filePath)), account);
}

bool OfflineVerifiers::write(const QString& account,
                             const std::optional<PasswordVerifier>& verifier,
                             const std::optional<QByteArray>& key) const
{
    const QJsonObject file = readFile(m_filePath);
    // Entries the device did not sign are not signed now either.
    QJsonObject accounts = madeHere(file, key) ? accountsOf(file) : QJsonObject();
    if (verifier) {
        accounts.insert(account,
                        QJsonObject{{kSalt, QString::fromLatin1(verifier->salt.toBase64())},
                                    {kIterations, verifier->iterations},
                                    {kKey, QString::fromLatin1(verifier->key.toBase64())}});
    } else {
        accounts.remove(account);
    }
    QJsonObject written{{kAccounts, accounts}};
    if (key)
        written.insert(kDevice, QString::fromLatin1(signature(accounts, *key).toBase64()));
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile out(m_filePath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(QJsonDocument(written).toJson());
    const bool committed = out.commit();
    if (!committed)
        qCInfo(lcOffline) << "offline sign-in not kept:" << out.errorString();
    return committed;
}

void OfflineVerifiers::remember(const QString& account, const QString& password, QObject* context,
                                std::function<void(bool)> done)
{
    // The file is written even when context has gone; only done is tied to it.
    QThreadPool::globalInstance()->start([path = m_filePath, deviceKey = m_deviceKey, account,
                                          password, listener = Listener(context), done]() mutable {
        const std::optional<PasswordVerifier> verifier = PasswordVerifier::derive(password);
        onMainThread(nullptr, [path, deviceKey, account, verifier, listener = std::move(listener),
                               done]() mutable {
            if (!verifier) {
                qCInfo(lcOffline) << "offline sign-in not kept: no random salt";
                if (done && listener.alive())
                    done(false);
                return;
            }
            DeviceKey::get(deviceKey, true,
                           [path, deviceKey, account, verifier, listener = std::move(listener),
                            done](std::optional<QByteArray> key) {
                               const bool written =
                                   OfflineVerifiers(path).write(account, verifier, key);
                               if (done && listener.alive())
                                   done(written);
                           });
        });
    });
}

void OfflineVerifiers::forgetIfMatches(const QString& account, const QString& password,
                                       QObject* context, std::function<void()> done)
{
    const std::optional<PasswordVerifier> kept = find(account);
    if (!kept) {
        onMainThread(context, [done] {
            if (done)
                done();
        });
        return;
    }
    QThreadPool::globalInstance()->start([path = m_filePath, deviceKey = m_deviceKey, account,
                                          password, kept = *kept, listener = Listener(context),
                                          done]() mutable {
        const bool stale = kept.matches(password);
        onMainThread(nullptr, [path, deviceKey, account, kept, stale,
                               listener = std::move(listener), done]() mutable {
            DeviceKey::get(deviceKey, false,
                           [path, deviceKey, account, kept, stale, listener = std::move(listener),
                            done](std::optional<QByteArray> key) {
                               const OfflineVerifiers store(path);
                               // Only the verifier that was checked: one written meanwhile stays.
                               const std::optional<PasswordVerifier> now = store.find(account);
                               if (stale && now && now->key == kept.key)
                                   store.write(account, std::nullopt, key);
                               if (done && listener.alive())
                                   done();
                           });
        });
    });
}

void OfflineVerifiers::check(const QString& account, const QString& password, QObject* context,
                             std::function<void(Result<void>)> done) const
{
    DeviceKey::get(
        m_deviceKey, false,
        [path = m_filePath, account, password, listener = Listener(context),
         done](std::optional<QByteArray> key) mutable {
            const QJsonObject file = readFile(path);
            const bool trusted = madeHere(file, key);
            if (!trusted)
                qCWarning(lcOffline) << "offline sign-in file not written on this device; refused";
            const std::optional<PasswordVerifier> kept =
                trusted ? verifierIn(accountsOf(file), account) : std::nullopt;
            if (!kept) {
                onMainThread(nullptr, [listener = std::move(listener), done] {
                    if (listener.alive())
                        done(Failure{QStringLiteral("无法连接服务器，请检查网络")});
                });
                return;
            }
            QThreadPool::globalInstance()->start([password, kept = *kept,
                                                  listener = std::move(listener), done]() mutable {
                const bool accepted = kept.matches(password);
                onMainThread(nullptr, [accepted, listener = std::move(listener), done] {
                    if (listener.alive())
                        done(accepted ? Result<void>()
                                      : Result<void>(Failure{
                                            QStringLiteral("登录失败：无法连接服务器，输入的密码与"
                                                           "这台电脑上次登录时使用的密码不一致")}));
                });
            });
        });
}
