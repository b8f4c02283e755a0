#pragma once

#include "workspace/SecretStore.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The secret the account service hands out at a sign-in, which later requests
// carry as "Authorization: Bearer <token>", and when the service stops taking it.
struct SessionToken {
    QString token; // 64 lowercase hexadecimal digits
    QDateTime expires;

    // A token from the service's texts: nothing unless token is 64 lowercase
    // hexadecimal digits and expires an ISO-8601 time in UTC.
    static std::optional<SessionToken> from(const QString& token, const QString& expires);
    bool isLive() const { return QDateTime::currentDateTimeUtc() < expires; }
};

// The signed-in account's session token, kept in the desktop's secret store
// under a key that names the account, so a token never comes back for another
// account. Where the store does not take it, the token goes to a file beside
// the preferences that only this computer's account can read (0600, replaced
// whole, naming the account beside the token), and the user hears of that once
// per installation. A token past its expiry is never handed out. The token is
// never logged. Answers come on the main thread while their context exists.
class SessionTokenStore {
public:
    using Found = std::function<void(std::optional<SessionToken>)>;

    SessionTokenStore(QString preferencesFile, std::shared_ptr<SecretStore> secrets);

    QString filePath() const { return m_filePath; }

    // Keeps token as account's, in place of the one before; done (optional)
    // hears when it is kept, or could not be kept anywhere.
    void save(const QString& account, const SessionToken& token, QObject* context = nullptr,
              std::function<void()> done = {});
    // account's token while it is live; nothing when none is kept for account
    // or it has expired.
    void find(const QString& account, QObject* context, Found done) const;
    // Hands account's live token to done, as find does, and deletes it from
    // wherever it is kept.
    void take(const QString& account, QObject* context, Found done);

private:
    QString m_preferencesFile;
    QString m_filePath;
    std::shared_ptr<SecretStore> m_secrets;
};
