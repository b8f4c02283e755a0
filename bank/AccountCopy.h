#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Every account answers into its own copy of an installed bank. The
// installed bank is the content the device downloaded, shared by every
// account and never written by practice; a copy is made from it with its
// user columns cleared the first time an account opens the subject, and made
// again, carrying the account's progress, whenever the installed bank is
// replaced by another (a newer version, a download after the caches were
// cleared). Beside each copy, "<copy>.source" records the installed file it
// was made from (size and modification time), so that checking costs two
// stats and a small read.
//
// A copy is only ever replaced by one rename of a finished file: a failure or
// a crash at any point leaves the previous copy, and with it the account's
// progress, as it was.
namespace AccountCopy {

// Whether the copy needs no refresh: it was made from the installed bank as
// that is now, or there is no installed bank to make it from.
bool isCurrent(const QString& installedPath, const QString& copyPath);

// Makes copyPath a copy of the installed bank with the user columns cleared,
// then carries the answers, favourites and notes of the copy it replaces (by
// question id). A previous copy that cannot be read is kept aside as
// "<copy>.unreadable-<time>", never deleted, and the user told (DataNotices). Seconds on a large
// bank: never on the main thread.
Result<> refresh(const QString& installedPath, const QString& copyPath,
                 const QByteArray& passphrase);

// Makes copyPath a copy of the installed bank with its progress as it is:
// the shared bank of an older layout handed to the account it belongs to.
// An existing copy is left alone.
Result<> adopt(const QString& installedPath, const QString& copyPath, const QByteArray& passphrase);

// Clears every answer, favourite and note in the bank at path, in one transaction.
Result<> clearProgress(const QString& path, const QByteArray& passphrase);

// Whether any question of the bank at path holds progress; nothing when it
// cannot be read.
std::optional<bool> holdsProgress(const QString& path, const QByteArray& passphrase);

// "<copy>.afresh", left beside a copy made without progress carried from a
// readable one, until sync has read the account's progress back into it.
QString madeAfreshMarker(const QString& copyPath);

// Records that the copy is current with the installed bank as it is now.
bool markCurrent(const QString& installedPath, const QString& copyPath);

} // namespace AccountCopy
