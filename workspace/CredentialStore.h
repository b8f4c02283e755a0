#pragma once

#include <QString>

#include <memory>
#include <optional>

// A place for secrets that is not a plain file: the desktop's secret store.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual bool writeSecret(const QString& key, const QString& secret) = 0;
    virtual std::optional<QString> readSecret(const QString& key) = 0;
};

// The desktop's secret service through QtKeychain. Every call waits for its
// answer for at most a few seconds; without a secret service it fails fast.
class KeychainSecretStore : public SecretStore {
public:
    bool writeSecret(const QString& key, const QString& secret) override;
    std::optional<QString> readSecret(const QString& key) override;
};

struct StoredCredentials {
    QString userName; // empty on a fresh installation
    QString password; // empty when none was kept
};

// The last account that signed in. The name goes to the preferences file
// under "user_name"; the password only ever goes to the secret store, filed
// under the account's name, so no plain password is written to disk and a
// password never comes back beside another account's name.
class CredentialStore {
public:
    CredentialStore(QString preferencesFile, std::shared_ptr<SecretStore> secrets);

    void save(const QString& userName, const QString& password);
    StoredCredentials load() const;

private:
    QString m_preferencesFile;
    std::shared_ptr<SecretStore> m_secrets;
};
