#pragma once

#include <QString>

#include <memory>

// MD5 of the text's UTF-8 bytes as 32 lowercase hexadecimal digits: the form
// in which the account service receives and returns passwords.
QString md5HexDigest(const QString& text);

// SHA-256 fed piece by piece (bank archives, as they arrive or are
// published); hex() gives 64 lower-case hex digits, or empty when the
// digest could not be computed. OpenSSL's, several times faster than
// QCryptographicHash on archives of tens of megabytes.
class Sha256Digest {
public:
    Sha256Digest();
    ~Sha256Digest();
    Sha256Digest(const Sha256Digest&) = delete;
    Sha256Digest& operator=(const Sha256Digest&) = delete;

    void update(const char* data, qint64 size);
    QString hex();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The SHA-256 of a file's bytes; empty when it cannot be read.
QString sha256HexDigestOfFile(const QString& path);
