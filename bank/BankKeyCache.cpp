/*
 * Caches SQLCipher raw keys per passphrase and file salt for the life of the process. saltOf reads
 * the first 16 bytes of the file, and cacheKeyFor hashes passphrase and salt into the map key.
 * derive runs PBKDF2-HMAC-SHA1 and formats the result as a hex key literal. keyFor and knownKeyFor
 * share the map under one mutex, and only keyFor adds entries to it.
 */
#include "bank/BankKeyCache.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>

#include <openssl/evp.h>

#include <mutex>
#include <optional>

namespace BankKeyCache {
namespace {

// SQLCipher 3's defaults.
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr int kIterations = 64000;

std::mutex g_mutex;
QHash<QByteArray, QByteArray> g_rawKeys; // digest of (passphrase, salt) -> "x'…'"

QByteArray derive(const QByteArray& passphrase, const QByteArray& salt)
{
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC_SHA1(passphrase.constData(), int(passphrase.size()),
                                          reinterpret_cast<const unsigned char*>(salt.constData()),
                                          int(salt.size()), kIterations, kKeyBytes,
                                          reinterpret_cast<unsigned char*>(key.data()));
    if (ok != 1)
        return QByteArray();
    // The 32 key bytes become 64 upper-case hex digits inside x'…', the raw-key form. An empty
    // result from a failed derivation makes keyFor fall back to the passphrase.
    return "x'" + key.toHex().toUpper() + "'";
}

// The file's salt, or nothing for a file too short to have one.
std::optional<QByteArray> saltOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray salt = file.read(kSaltBytes);
    return salt.size() < kSaltBytes ? std::nullopt : std::optional(salt);
}

QByteArray cacheKeyFor(const QByteArray& passphrase, const QByteArray& salt)
{
    QCryptographicHash entry(QCryptographicHash::Sha256);
    entry.addData(passphrase);
    // A zero byte separates the two parts, so moving a byte from the end of the passphrase to the
    // front of the salt gives a different hash.
    entry.addData(QByteArrayView("\0", 1));
    entry.addData(salt);
    return entry.result();
}

} // namespace

std::optional<QByteArray> knownKeyFor(const QString& path, const QByteArray& passphrase)
{
    const std::optional<QByteArray> salt = saltOf(path);
    // A file that cannot be opened or is shorter than a salt is keyed with the passphrase, which
    // needs no derivation.
    if (!salt)
        return passphrase;
    std::lock_guard lock(g_mutex);
    auto it = g_rawKeys.constFind(cacheKeyFor(passphrase, *salt));
    return it != g_rawKeys.cend() ? std::optional(*it) : std::nullopt;
}

QByteArray keyFor(const QString& path, const QByteArray& passphrase)
{
    const std::optional<QByteArray> salt = saltOf(path);
    if (!salt)
        return passphrase;
    const QByteArray cacheKey = cacheKeyFor(passphrase, *salt);
    {
        std::lock_guard lock(g_mutex);
        auto it = g_rawKeys.constFind(cacheKey);
        if (it != g_rawKeys.cend())
            return *it;
    }
    // Derived outside the lock: asking for a known key never waits for a derivation.
    const QByteArray rawKey = derive(passphrase, *salt);
    if (rawKey.isEmpty())
        return passphrase;
    std::lock_guard lock(g_mutex);
    g_rawKeys.insert(cacheKey, rawKey);
    return rawKey;
}

} // namespace BankKeyCache
