#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// A place for secrets that is not a plain file: the desktop's secret store.
// Every call answers later, on the main thread, and only while context
// (when given) still exists; nothing waits for an answer.
class SecretStore {
public:
    using Written = std::function<void(bool)>;
    using Read = std::function<void(std::optional<QString>)>;
    using Checked = std::function<void(bool)>;
    using Deleted = std::function<void(bool)>;

    virtual ~SecretStore() = default;
    virtual void writeSecret(const QString& key, const QString& secret, QObject* context,
                             Written done) = 0;
    virtual void readSecret(const QString& key, QObject* context, Read done) = 0;
    // done (may be empty) hears whether nothing is left under key, true when
    // there was nothing.
    virtual void deleteSecret(const QString& key, QObject* context, Deleted done) = 0;
    // Whether there is a store on this desktop at all: a key it holds
    // nothing under still means it answers.
    virtual void checkAvailable(QObject* context, Checked done) = 0;
};
