/*
 * Hashes a file with OpenSSL's EVP SHA-256 and turns catalogue digest strings into the same
 * 64-digit lower-case form, so that the two can be compared; both functions give an empty string
 * on any failure.
 */
#include "catalogue/ArchiveDigest.h"

#include <QFile>
#include <QRegularExpression>

#include <openssl/evp.h>

#include <memory>

namespace ArchiveDigest {

// OpenSSL rather than QCryptographicHash: several times faster on a bank
// archive of tens of megabytes, and it runs while installation waits.
QString sha256Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    // The 1 MiB block is reused for each read, and a short last read is hashed by its real length;
    // a read of 0 ends the loop, so an empty file yields the digest of no bytes.
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0)
            return {};
        if (read == 0)
            break;
        EVP_DigestUpdate(context.get(), block.constData(), size_t(read));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return {};
    // toHex gives two lower-case digits per byte, so SHA-256's 32 bytes become 64 digits.
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

QString normalised(const QString& digest)
{
    static const QRegularExpression hex(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{64}")));
    // The pattern is anchored, so exactly 64 hex digits pass; upper case is accepted and lowered,
    // while 63 digits or a surrounding space give empty.
    return hex.match(digest).hasMatch() ? digest.toLower() : QString();
}

} // namespace ArchiveDigest
