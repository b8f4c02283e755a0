#include "server/PasswordRecord.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kIterations = 60000;

QByteArray hashOf(const QString& passwordDigest, const QByteArray& salt, int iterations)
{
    if (iterations <= 0)
        return {};
    const QByteArray secret = passwordDigest.toUtf8();
    QByteArray hash(kHashBytes, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                                     reinterpret_cast<unsigned char*>(hash.data()));
    return ok == 1 ? hash : QByteArray();
}

} // namespace

std::optional<PasswordRecord> PasswordRecord::create(const QString& passwordDigest)
{
    PasswordRecord record;
    record.salt.resize(kSaltBytes);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(record.salt.data()), kSaltBytes) != 1)
        return std::nullopt;
    record.iterations = kIterations;
    record.hash = hashOf(passwordDigest, record.salt, kIterations);
    if (record.hash.isEmpty())
        return std::nullopt;
    return record;
}

bool PasswordRecord::matches(const QString& passwordDigest) const
{
    const QByteArray offered = hashOf(passwordDigest, salt, iterations);
    return !hash.isEmpty() && offered.size() == hash.size() &&
           CRYPTO_memcmp(offered.constData(), hash.constData(), size_t(hash.size())) == 0;
}

bool PasswordRecord::matchesNothing(const QString& passwordDigest)
{
    static const PasswordRecord dummy{QByteArray(kSaltBytes, '\x5a'), QByteArray(kHashBytes, '\0'),
                                      kIterations};
    (void)dummy.matches(passwordDigest);
    return false;
}
