#pragma once

#include "workspace/CredentialStore.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

// A secret store in memory, for tests that must not reach a desktop keychain.
// It answers on the next turn of the event loop, as a real store does.
class MemorySecretStore : public SecretStore {
public:
    void writeSecret(const QString& key, const QString& secret, QObject* context,
                     Written done) override
    {
        secrets.insert(key, secret);
        answer(context, [done = std::move(done)] {
            if (done)
                done(true);
        });
    }
    void readSecret(const QString& key, QObject* context, Read done) override
    {
        const std::optional<QString> secret =
            secrets.contains(key) ? std::optional(secrets.value(key)) : std::nullopt;
        answer(context, [secret, done = std::move(done)] { done(secret); });
    }
    void deleteSecret(const QString& key, QObject* context, Deleted done) override
    {
        secrets.remove(key);
        answer(context, [done = std::move(done)] {
            if (done)
                done(true);
        });
    }
    void checkAvailable(QObject* context, Checked done) override
    {
        answer(context, [done = std::move(done)] { done(true); });
    }
    QHash<QString, QString> secrets;

protected:
    template <typename Call> static void answer(QObject* context, Call call)
    {
        QMetaObject::invokeMethod(context ? context : QCoreApplication::instance(), std::move(call),
                                  Qt::QueuedConnection);
    }
};

// A desktop without a secret store: every job fails, on the next turn of
// the event loop, as QtKeychain's do without a secret service.
class NoSecretStore : public MemorySecretStore {
public:
    void writeSecret(const QString&, const QString&, QObject* context, Written done) override
    {
        answer(context, [done = std::move(done)] {
            if (done)
                done(false);
        });
    }
    void readSecret(const QString&, QObject* context, Read done) override
    {
        answer(context, [done = std::move(done)] { done(std::nullopt); });
    }
    void deleteSecret(const QString&, QObject* context, Deleted done) override
    {
        answer(context, [done = std::move(done)] {
            if (done)
                done(false);
        });
    }
    void checkAvailable(QObject* context, Checked done) override
    {
        answer(context, [done = std::move(done)] { done(false); });
    }
};
