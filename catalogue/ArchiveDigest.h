#pragma once

#include <QString>

#include <memory>

namespace ArchiveDigest {

// SHA-256 fed piece by piece; hex() gives 64 lower-case hex digits, or empty
// when the digest could not be computed.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const char* data, qint64 size);
    QString hex();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The SHA-256 of a file; empty when it cannot be read.
QString sha256Hex(const QString& path);

// A catalogue's digest as compared: 64 hex digits in lower case, else empty.
QString normalised(const QString& digest);

} // namespace ArchiveDigest
