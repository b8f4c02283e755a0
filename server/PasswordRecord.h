#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What an account keeps of its password: a salted PBKDF2-HMAC-SHA256 of the
// client's MD5 digest, never the digest itself.
struct PasswordRecord {
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;

    // A fresh salt and the hash of passwordDigest; nothing when the system
    // cannot give random bytes.
    static std::optional<PasswordRecord> create(const QString& passwordDigest);
    // Compared in constant time. An unknown account is checked against a
    // fixed record of the same cost, so that the answer's timing does not
    // tell which names exist.
    bool matches(const QString& passwordDigest) const;
    static bool matchesNothing(const QString& passwordDigest);
};
