#pragma once

#include <QString>

namespace ArchiveDigest {

// The SHA-256 of a file as 64 lower-case hex digits; empty when it cannot
// be read.
QString sha256Hex(const QString& path);

// A catalogue's digest as compared: 64 hex digits in lower case, else empty.
QString normalised(const QString& digest);

} // namespace ArchiveDigest
