#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// Where the account service keeps its accounts. A password arrives as the
// client's MD5 digest and is kept only as a PasswordRecord.
class AccountStore {
public:
    enum class RegisterResult { Registered, Taken, Failed };

    virtual ~AccountStore() = default;

    // "postgresql://…" (or "postgres://…") opens a PostgreSQL store that
    // several services can share; anything else is a SQLite file made
    // readable by its owner only. Nothing when it cannot be opened or prepared.
    static std::unique_ptr<AccountStore> open(const QString& location);

    virtual RegisterResult registerAccount(const QString& account, const QString& passwordDigest,
                                           const QString& name, const QString& phone,
                                           const QString& qq) = 0;
    // Costs the same whether or not the account exists.
    virtual bool checkPassword(const QString& account, const QString& passwordDigest) = 0;

    // Sessions, each kept only as its token's hash with the time (seconds
    // since the epoch) from which it no longer counts. Adding one forgets
    // the account's expired ones.
    virtual bool addSession(const QByteArray& tokenHash, const QString& account, qint64 now,
                            qint64 expires) = 0;
    struct Session {
        QString account;
        qint64 expires = 0;
    };
    // A live session; nothing for an unknown or expired one (an expired one
    // is forgotten).
    virtual std::optional<Session> session(const QByteArray& tokenHash, qint64 now) = 0;
    virtual bool renewSession(const QByteArray& tokenHash, qint64 expires) = 0;
    // False only when the store could not be written.
    virtual bool removeSession(const QByteArray& tokenHash) = 0;
};
