#pragma once

#include <QString>

#include <memory>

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
};
