#pragma once

#include "catalogue/ArchiveExtractor.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Installs a downloaded bank archive in its subject folder, in two phases:
//
//  prepare (any thread): "MedicalDB.zip" is unpacked, with its inner
//    "images.zip", into the staging folder "MedicalDB.incoming", within the
//    archive limits; the database must open with the passphrase and hold the
//    tables the loaders read; the loaders' indexes are added. Only then is the
//    archive deleted.
//  commit (main thread, the subject's bank closed): the installed bank's
//    answers, favourites and notes are copied into the new one (an installed
//    bank that cannot be read is moved aside to "MedicalDB.unreadable-<time>"
//    and kept instead), the staging
//    folder is marked ready, "MedicalDB" is moved aside to "MedicalDB.old",
//    the staging folder takes its place and the old one is removed.
//
// Every failure leaves the installed bank as it was. A crash at any point is
// mended by recover(), which finishes a swap whose new bank is marked ready
// (it holds the progress) and otherwise puts the old bank back: the only copy
// of a user's progress is never deleted.
namespace BankInstaller {

enum class Outcome {
    Installed,
    ArchiveUnreadable, // the archive stays where it is
    OverLimit,         // beyond the limits, an overlong entry name or entries sharing data
    Incomplete,        // entries could not be read or written (a full disk, say)
    NoDatabase,        // the archive held no database
    BadDatabase,       // the database does not open with the passphrase, or lacks the bank's tables
    ProgressNotCarried, // the user's progress could not be copied into the new bank
    NotSwapped,         // the new bank could not be put in place
    Interrupted,        // stopped by the step hook, as a crash would stop it
    NotAsPublished,     // the archive's digest is not the catalogue's (checked before installing)
};

// The installation's steps, in order, for the step hook.
enum class Step { Unpacked, Checked, ProgressCarried, Marked, OldMovedAside, NewInPlace, Cleaned };

// Heard after every step; answering false stops the installation right
// there, leaving the files as a crash would. For fault-injection tests.
void setStepHook(std::function<bool(Step)> hook);

// streamedFolder, when given, already holds the archive's entries (unpacked
// while it downloaded, and checked against it): only the pictures are left.
Outcome prepare(const QString& subjectFolder, const QByteArray& passphrase,
                const ExtractionLimits& limits = {}, const ExtractionProgress& progress = {},
                const QString& streamedFolder = {});
Outcome commit(const QString& subjectFolder, const QString& version, const QByteArray& passphrase);
// Both phases at once, after recovering the folder.
Outcome install(const QString& subjectFolder, const QString& version, const QByteArray& passphrase,
                const ExtractionLimits& limits = {});

// Mends what an interrupted installation left in a subject folder; recoverAll
// does so for every subject folder under the caches folder, at start-up, and
// also removes what a broken-off transfer had unpacked ("MedicalDB.streaming").
void recover(const QString& subjectFolder);
void recoverAll(const QString& cachesFolder);

// The version stamped by the last installation; empty when there is none.
QString installedVersion(const QString& subjectFolder);

} // namespace BankInstaller
