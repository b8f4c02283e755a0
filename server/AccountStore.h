#pragma once

#include "bank/SqlConnection.h"

#include <QString>

#include <memory>
#include <mutex>

// The accounts of the account service, in a SQLite file. A password arrives
// as the client's MD5 digest; only a salted PBKDF2-HMAC-SHA256 of that digest
// is kept, and it is compared in constant time.
class AccountStore {
public:
    enum class RegisterResult { Registered, Taken, Failed };

    // Nothing when the file cannot be opened or prepared.
    static std::unique_ptr<AccountStore> open(const QString& path);

    RegisterResult registerAccount(const QString& account, const QString& passwordDigest,
                                   const QString& name, const QString& phone, const QString& qq);
    bool checkPassword(const QString& account, const QString& passwordDigest);

private:
    explicit AccountStore(std::unique_ptr<SqlConnection> db);

    std::mutex m_mutex; // request handlers run on a thread pool
    std::unique_ptr<SqlConnection> m_db;
};
