#include "workspace/CredentialStore.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcCredentials, "orvane.credentials")

namespace {

const QString kService = QStringLiteral("Orvane");
const QString kUserNameKey = QStringLiteral("user_name");

// Starts a keychain job; onEnd hears the finished job (or nothing when it
// failed) while context exists. The job deletes itself when it ends.
void runJob(QKeychain::Job* job, QObject* context, std::function<void(QKeychain::Job*)> onEnd)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, context ? context : job,
                     [onEnd = std::move(onEnd)](QKeychain::Job* done) {
                         const bool ok = done->error() == QKeychain::NoError;
                         if (!ok)
                             qCInfo(lcCredentials)
                                 << "secret store unavailable:" << done->errorString();
                         onEnd(ok ? done : nullptr);
                     });
    job->start();
}

} // namespace

void KeychainSecretStore::writeSecret(const QString& key, const QString& secret, QObject* context,
                                      Written done)
{
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(secret);
    runJob(job, context, [done = std::move(done)](QKeychain::Job* finished) {
        if (done)
            done(finished != nullptr);
    });
}

void KeychainSecretStore::readSecret(const QString& key, QObject* context, Read done)
{
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    runJob(job, context, [done = std::move(done)](QKeychain::Job* finished) {
        if (!done)
            return;
        if (finished)
            done(static_cast<QKeychain::ReadPasswordJob*>(finished)->textData());
        else
            done(std::nullopt);
    });
}

CredentialStore::CredentialStore(QString preferencesFile, std::shared_ptr<SecretStore> secrets)
    : m_preferencesFile(std::move(preferencesFile)),
      m_offline(QFileInfo(m_preferencesFile)
                    .absoluteDir()
                    .filePath(QStringLiteral("offline-signin.json")),
                secrets),
      m_secrets(std::move(secrets))
{
}

void CredentialStore::save(const QString& userName, const QString& password)
{
    QSettings preferences(m_preferencesFile, QSettings::IniFormat);
    preferences.setValue(kUserNameKey, userName);
    preferences.sync();
    if (!m_secrets) {
        qCInfo(lcCredentials) << "password not kept: no secret store";
        return;
    }
    m_secrets->writeSecret(userName, password, nullptr, [](bool written) {
        if (!written)
            qCInfo(lcCredentials) << "password not kept: the secret store refused it";
    });
}

QString CredentialStore::storedUserName() const
{
    return QSettings(m_preferencesFile, QSettings::IniFormat).value(kUserNameKey).toString();
}

void CredentialStore::load(QObject* context, Loaded done) const
{
    StoredCredentials credentials;
    credentials.userName = storedUserName();
    if (credentials.userName.isEmpty() || !m_secrets) {
        done(credentials);
        return;
    }
    m_secrets->readSecret(
        credentials.userName, context,
        [credentials, done = std::move(done)](std::optional<QString> secret) mutable {
            credentials.password = secret.value_or(QString());
            done(credentials);
        });
}
