#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Keys for bank files, derived once per file and passphrase.
//
// SQLCipher 3 turns a passphrase into the file's key with 64,000 rounds of
// PBKDF2-HMAC-SHA1 over the salt in the file's first 16 bytes, on every open.
// Every practice run reopens the bank, so the derived key is kept (for this
// process only, in memory) and later connections are keyed with it directly
// as a raw key. The file's encryption is unchanged; only the repeated
// derivation is saved.
namespace BankKeyCache {

// What to key a connection to path with: the raw key "x'…'" for a file that
// has its salt already, else the passphrase itself (a new or empty file gets
// its salt from SQLCipher when it is first written).
QByteArray keyFor(const QString& path, const QByteArray& passphrase);

// The same key when it is known without deriving it (kept from before, or
// the file has no salt yet); nothing when keyFor would have to derive it.
std::optional<QByteArray> knownKeyFor(const QString& path, const QByteArray& passphrase);

} // namespace BankKeyCache
