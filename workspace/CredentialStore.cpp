/*
 * Remembers who signed in and their password. The user name goes to the INI preferences file. The
 * password goes asynchronously to the system keychain through a SecretStore and, when the user has
 * chosen so, to a password file beside the preferences. KeychainSecretStore wraps QtKeychain jobs
 * under one service name; each job deletes itself when it ends and reports through a callback.
 * load reads the name first and then prefers the keychain's password over the file's.
 */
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
const QString kPasswordInFileKey = QStringLiteral("keep_password_in_file");

// Starts a keychain job; onEnd hears the finished job (or nothing when it
// failed) while context exists. The job deletes itself when it ends.
void runJob(QKeychain::Job* job, QObject* context, std::function<void(QKeychain::Job*)> onEnd)
{
    // Auto-delete frees the job after finished is emitted. With the insecure fallback off, a
    // missing keychain makes the job fail instead of falling back to unencrypted storage.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    // Connecting to context drops the callback unheard if context is destroyed first; with no
    // context the job itself is the receiver, so the callback runs whenever the job finishes.
    QObject::connect(job, &QKeychain::Job::finished, context ? context : job,
                     [onEnd = std::move(onEnd)](QKeychain::Job* done) {
                         const bool ok = done->error() == QKeychain::NoError;
                         if (!ok)
                             qCInfo(lcCredentials)
                                 << "secret store unavailable:" << done->errorString();
                         // Any error becomes nullptr, so a read that finds no entry looks the same
                         // to callers as an unavailable store.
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

void KeychainSecretStore::deleteSecret(const QString& key, QObject* context, Deleted done)
{
    auto* job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(key);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, context ? context : job,
                     [done = std::move(done)](QKeychain::Job* finished) {
                         const QKeychain::Error error = finished->error();
                         if (done)
                             done(error == QKeychain::NoError || error == QKeychain::EntryNotFound);
                     });
    job->start();
}

void KeychainSecretStore::checkAvailable(QObject* context, Checked done)
{
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(QStringLiteral("availability"));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, context ? context : job,
                     [done = std::move(done)](QKeychain::Job* finished) {
                         const QKeychain::Error error = finished->error();
                         // Denied or holding nothing, a store is there all the same.
                         done(error == QKeychain::NoError || error == QKeychain::EntryNotFound ||
                              error == QKeychain::AccessDenied ||
                              error == QKeychain::AccessDeniedByUser);
                     });
    job->start();
}

// The offline sign-in and password files sit in the preferences file's folder. m_offline is given
// the secrets parameter and m_tokens is given m_secrets, so m_secrets must be declared before
// m_tokens, and the parameter must reach m_offline before it is moved into m_secrets.
CredentialStore::CredentialStore(QString preferencesFile, std::shared_ptr<SecretStore> secrets)
    : m_preferencesFile(std::move(preferencesFile)),
      m_offline(QFileInfo(m_preferencesFile)
                    .absoluteDir()
                    .filePath(QStringLiteral("offline-signin.json")),
                secrets),
      m_secrets(std::move(secrets)),
      m_passwordFile(
          QFileInfo(m_preferencesFile).absoluteDir().filePath(QStringLiteral("password.json"))),
      m_tokens(m_preferencesFile, m_secrets)
{
}

Result<> CredentialStore::save(const QString& userName, const QString& password)
{
    QSettings preferences(m_preferencesFile, QSettings::IniFormat);
    preferences.setValue(kUserNameKey, userName);
    // sync writes the name out now, so a later QSettings on the same file, as in storedUserName,
    // sees it.
    preferences.sync();
    Result<> kept;
    // A failed file write is reported but does not stop the keychain write below; the name is kept
    // either way.
    if (keepsPasswordInFile() && !m_passwordFile.write(userName, password)) {
        qCInfo(lcCredentials) << "password not kept in its file:" << m_passwordFile.errorText();
        kept = Failure{QStringLiteral("密码没有保存到文件（%1），下次启动需要重新输入密码")
                           .arg(m_passwordFile.errorText())};
    }
    if (!m_secrets) {
        qCInfo(lcCredentials) << "password not kept in a secret store: there is none";
        return kept;
    }
    // The write starts with no context and its result is only logged, so save returns before the
    // keychain answers, and a refusal never reaches the caller.
    m_secrets->writeSecret(userName, password, nullptr, [](bool written) {
        if (!written)
            qCInfo(lcCredentials) << "password not kept: the secret store refused it";
    });
    return kept;
}

bool CredentialStore::keepsPasswordInFile() const
{
    return QSettings(m_preferencesFile, QSettings::IniFormat)
        .value(kPasswordInFileKey, false)
        .toBool();
}

Result<> CredentialStore::setKeepsPasswordInFile(bool keep)
{
    QSettings preferences(m_preferencesFile, QSettings::IniFormat);
    preferences.setValue(kPasswordInFileKey, keep);
    preferences.sync();
    if (preferences.status() != QSettings::NoError)
        return Failure{QStringLiteral("设置没有保存：无法写入%1").arg(m_preferencesFile)};
    // Turning the option off deletes the stored password. Turning it on writes nothing now; the
    // password reaches the file only at the next save.
    if (!keep && !m_passwordFile.remove())
        return Failure{QStringLiteral("保存密码的文件没能删除，请手动删除：%1")
                           .arg(m_passwordFile.filePath())};
    return {};
}

void CredentialStore::checkSecretStore(QObject* context, std::function<void(bool)> done) const
{
    if (!m_secrets) {
        done(false);
        return;
    }
    m_secrets->checkAvailable(context, std::move(done));
}

QString CredentialStore::storedUserName() const
{
    return QSettings(m_preferencesFile, QSettings::IniFormat).value(kUserNameKey).toString();
}

void CredentialStore::load(QObject* context, Loaded done) const
{
    StoredCredentials credentials;
    credentials.userName = storedUserName();
    // The file's password is read only while the option is on, and only for the stored user name;
    // a missing entry gives an empty text.
    const QString inFile = keepsPasswordInFile()
                               ? m_passwordFile.read(credentials.userName).value_or(QString())
                               : QString();
    // Here done runs before load returns; otherwise it runs later from the keychain job, so
    // callers must allow for both.
    if (credentials.userName.isEmpty() || !m_secrets) {
        credentials.password = inFile;
        done(credentials);
        return;
    }
    m_secrets->readSecret(
        credentials.userName, context,
        [credentials, inFile, done = std::move(done)](std::optional<QString> secret) mutable {
            // The keychain's password wins; when the read fails or finds nothing, the file's
            // password is used, which may be empty.
            credentials.password = secret.value_or(inFile);
            done(credentials);
        });
}
