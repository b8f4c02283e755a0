#include "bank/BankKeyCache.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>

#include <openssl/evp.h>

#include <mutex>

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
    return "x'" + key.toHex().toUpper() + "'";
}

} // namespace

QByteArray keyFor(const QString& path, const QByteArray& passphrase)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return passphrase;
    const QByteArray salt = file.read(kSaltBytes);
    if (salt.size() < kSaltBytes)
        return passphrase;

    QCryptographicHash entry(QCryptographicHash::Sha256);
    entry.addData(passphrase);
    entry.addData(QByteArrayView("\0", 1));
    entry.addData(salt);
    const QByteArray cacheKey = entry.result();

    std::lock_guard lock(g_mutex);
    auto it = g_rawKeys.constFind(cacheKey);
    if (it != g_rawKeys.cend())
        return *it;
    const QByteArray rawKey = derive(passphrase, salt);
    if (rawKey.isEmpty())
        return passphrase;
    g_rawKeys.insert(cacheKey, rawKey);
    return rawKey;
}

} // namespace BankKeyCache
