#pragma once

#include "workspace/CredentialStore.h"

#include <QHash>

// A secret store in memory, for tests that must not reach a desktop keychain.
class MemorySecretStore : public SecretStore {
public:
    bool writeSecret(const QString& key, const QString& secret) override
    {
        secrets.insert(key, secret);
        return true;
    }
    std::optional<QString> readSecret(const QString& key) override
    {
        return secrets.contains(key) ? std::optional(secrets.value(key)) : std::nullopt;
    }
    QHash<QString, QString> secrets;
};
