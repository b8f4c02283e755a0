#pragma once

#include "workspace/OfflineVerifier.h"
#include "workspace/SecretStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The desktop's secret service through QtKeychain; without a secret service
// its jobs fail fast.
class KeychainSecretStore : public SecretStore {
public:
    void writeSecret(const QString& key, const QString& secret, QObject* context,
                     Written done) override;
    void readSecret(const QString& key, QObject* context, Read done) override;
};

struct StoredCredentials {
    QString userName; // empty on a fresh installation
    QString password; // empty when none was kept
};

// The last account that signed in. The name goes to the preferences file
// under "user_name"; the password only ever goes to the secret store, filed
// under the account's name, so no plain password is written to disk and a
// password never comes back beside another account's name. Beside the
// preferences file: the verifiers that let accounts sign in offline.
class CredentialStore {
public:
    using Loaded = std::function<void(const StoredCredentials&)>;

    CredentialStore(QString preferencesFile, std::shared_ptr<SecretStore> secrets);

    // The name is written at once, the password handed to the secret store.
    void save(const QString& userName, const QString& password);
    // Answers once the secret store has (at once without one), while context exists.
    void load(QObject* context, Loaded done) const;
    QString storedUserName() const;

    OfflineVerifiers& offlineVerifiers() { return m_offline; }

private:
    QString m_preferencesFile;
    OfflineVerifiers m_offline;
    std::shared_ptr<SecretStore> m_secrets;
};
