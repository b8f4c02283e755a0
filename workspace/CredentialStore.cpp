#include "workspace/CredentialStore.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QSettings>
#include <QTimer>

#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcCredentials, "orvane.credentials")

namespace {

const QString kService = QStringLiteral("Orvane");
const QString kUserNameKey = QStringLiteral("user_name");
constexpr int kKeychainWaitMs = 5000;

// Runs a keychain job to its end and hands the finished job to onSuccess.
// False when it failed or did not answer in time; the job deletes itself
// whenever it ends, even after this call has given up on it.
template <typename OnSuccess>
bool runJob(QKeychain::Job* job, OnSuccess onSuccess)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QEventLoop loop;
    std::optional<bool> succeeded;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        succeeded = done->error() == QKeychain::NoError;
        if (*succeeded)
            onSuccess(done);
        else
            qCInfo(lcCredentials) << "secret store unavailable:" << done->errorString();
        loop.quit();
    });
    QTimer::singleShot(kKeychainWaitMs, &loop, &QEventLoop::quit);
    job->start();
    if (!succeeded)
        loop.exec();
    if (!succeeded)
        qCWarning(lcCredentials) << "secret store did not answer";
    return succeeded.value_or(false);
}

} // namespace

bool KeychainSecretStore::writeSecret(const QString& key, const QString& secret)
{
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(secret);
    return runJob(job, [](QKeychain::Job*) {});
}

std::optional<QString> KeychainSecretStore::readSecret(const QString& key)
{
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    std::optional<QString> secret;
    runJob(job, [&](QKeychain::Job* done) {
        secret = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
    });
    return secret;
}

CredentialStore::CredentialStore(QString preferencesFile, std::shared_ptr<SecretStore> secrets)
    : m_preferencesFile(std::move(preferencesFile)), m_secrets(std::move(secrets))
{
}

void CredentialStore::save(const QString& userName, const QString& password)
{
    QSettings preferences(m_preferencesFile, QSettings::IniFormat);
    preferences.setValue(kUserNameKey, userName);
    preferences.sync();
    if (!m_secrets || !m_secrets->writeSecret(userName, password))
        qCInfo(lcCredentials) << "password not kept: no secret store";
}

StoredCredentials CredentialStore::load() const
{
    const QSettings preferences(m_preferencesFile, QSettings::IniFormat);
    StoredCredentials credentials;
    credentials.userName = preferences.value(kUserNameKey).toString();
    if (!credentials.userName.isEmpty() && m_secrets)
        credentials.password = m_secrets->readSecret(credentials.userName).value_or(QString());
    return credentials;
}
