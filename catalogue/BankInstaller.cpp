/*
 * Installs a subject's bank in two phases over sibling folders. prepare unpacks MedicalDB.zip, or
 * adopts a folder already streamed, into MedicalDB.incoming, then unpacks images.zip inside it and
 * checks that the database opens and holds the loader tables. commit carries the user's progress
 * over from the old bank, writes the version and ready markers, moves the old bank to
 * MedicalDB.old and renames the staging folder into place. recover reads these folders and markers
 * after an interruption to finish or roll back, and the step hook can halt after any step so that
 * each intermediate state can be produced.
 */
#include "catalogue/BankInstaller.h"

#include "bank/BankIndexes.h"
#include "bank/BankKeyCache.h"
#include "bank/BankUserData.h"
#include "bank/SqlConnection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcInstall, "orvane.install")

namespace BankInstaller {
namespace {

const QString kArchive = QStringLiteral("MedicalDB.zip");
const QString kBank = QStringLiteral("MedicalDB");
const QString kStaging = QStringLiteral("MedicalDB.incoming");
const QString kRetired = QStringLiteral("MedicalDB.old");
const QString kStreaming = QStringLiteral("MedicalDB.streaming");
const QString kUnreadable = QStringLiteral("MedicalDB.unreadable-");
const QString kDatabase = QStringLiteral("MedicalDB.db");
const QString kImages = QStringLiteral("images.zip");
const QString kStamp = QStringLiteral(".version");
const QString kReady = QStringLiteral(".ready");
const QStringList kLoaderTables{QStringLiteral("tcate"), QStringLiteral("tcatelist"),
                                QStringLiteral("tque"), QStringLiteral("tqueopt"),
                                QStringLiteral("tquetype")};

// Shared by every installation in the process; while it is empty, every step proceeds.
std::function<bool(Step)> g_stepHook;

bool proceed(Step step)
{
    // A false answer makes the caller return Interrupted and leave the folders exactly as that
    // step left them.
    return !g_stepHook || g_stepHook(step);
}

bool exists(const QDir& folder, const QString& name)
{
    return QFileInfo::exists(folder.filePath(name));
}

bool writeMarker(const QString& path, const QByteArray& content)
{
    // QSaveFile writes to a temporary file and renames it on commit, so a marker is either absent
    // or whole.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           file.commit();
}

// Unpacks one archive into the staging folder; Installed when all of it came out.
Outcome unpack(const QString& archive, const QString& staging, const ExtractionLimits& limits,
               const ExtractionProgress& progress)
{
    // Entries refused as unsafe do not fail the unpack; only an unreadable archive, a broken limit
    // or a failed entry does.
    const ExtractionResult result = extractArchive(archive, staging, limits, progress);
    if (!result.opened)
        return Outcome::ArchiveUnreadable;
    if (!result.overLimit.isEmpty())
        return Outcome::OverLimit;
    if (!result.failed.isEmpty()) {
        qCWarning(lcInstall) << "entries that could not be unpacked:" << result.failed;
        return Outcome::Incomplete;
    }
    return Outcome::Installed;
}

// The loader table a bank lacks; empty when it has them all.
QString missingTable(SqlConnection& db)
{
    QStringList tables;
    // Names are lowered, so the match against the lower-case loader names ignores case. A failed
    // query leaves the list empty, and the first loader table is then reported missing.
    if (std::optional<ResultSet> rows = db.executeQuery(
            QStringLiteral("select lower(name) from sqlite_master where type = 'table'"))) {
        while (rows->next())
            tables.append(rows->stringForColumnIndex(0));
    }
    for (const QString& table : kLoaderTables) {
        if (!tables.contains(table))
            return table;
    }
    return {};
}

// Whether an installed bank opens with the passphrase and holds the loaders' tables.
bool readable(const QString& path, const QByteArray& passphrase)
{
    // Unlike checkDatabase, this neither logs nor adds indexes; commit uses it only to decide
    // whether the old bank is kept aside.
    std::unique_ptr<SqlConnection> db =
        SqlConnection::open(path, BankKeyCache::keyFor(path, passphrase));
    return db && missingTable(*db).isEmpty();
}

// The database must open with the passphrase and hold the tables the loaders read.
Outcome checkDatabase(const QString& path, const QByteArray& passphrase)
{
    if (!QFileInfo(path).isFile())
        return Outcome::NoDatabase;
    std::unique_ptr<SqlConnection> db =
        SqlConnection::open(path, BankKeyCache::keyFor(path, passphrase));
    if (!db)
        return Outcome::BadDatabase;
    if (const QString table = missingTable(*db); !table.isEmpty()) {
        qCWarning(lcInstall) << "the new bank has no table" << table;
        return Outcome::BadDatabase;
    }
    // Missing indexes are only logged, and the bank is still accepted.
    if (!BankIndexes::ensure(*db))
        qCWarning(lcInstall) << "could not add the loaders' indexes to" << path;
    return Outcome::Installed;
}

} // namespace

void setStepHook(std::function<bool(Step)> hook)
{
    g_stepHook = std::move(hook);
}

void recover(const QString& subjectFolder)
{
    QDir folder(subjectFolder);
    // The ready marker is written into staging only by commit, after progress was carried, so its
    // presence means the staged bank is final.
    const bool ready = exists(folder, kStaging + u'/' + kReady);
    // With no bank in place, a ready staging folder is moved in and the retired bank dropped;
    // otherwise the retired bank is put back. A bank in place alongside a retired one means the
    // swap finished, so only the cleanup is redone.
    if (!exists(folder, kBank)) {
        if (ready && folder.rename(kStaging, kBank)) {
            qCInfo(lcInstall) << "finished an interrupted installation in" << subjectFolder;
            QFile::remove(folder.filePath(kBank + u'/' + kReady));
            QDir(folder.filePath(kRetired)).removeRecursively();
        } else if (exists(folder, kRetired) && folder.rename(kRetired, kBank)) {
            qCInfo(lcInstall) << "put back the bank an interrupted installation had moved aside in"
                              << subjectFolder;
        }
    } else if (exists(folder, kRetired)) {
        // The new bank is in place and holds the progress: the old one is spare.
        QDir(folder.filePath(kRetired)).removeRecursively();
    }
    // Staging is dropped only when some bank is in place; prepare clears it in any case before
    // unpacking.
    if (exists(folder, kBank))
        QDir(folder.filePath(kStaging)).removeRecursively();
}

void recoverAll(const QString& cachesFolder)
{
    const QDir caches(cachesFolder);
    for (const QString& subject : caches.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Each subfolder of the caches folder is treated as a subject folder.
        recover(caches.filePath(subject));
        // What a transfer broken off by the end of the process had unpacked
        // is not used again: no download runs at start-up, and a resumed
        // transfer is unpacked from the archive once it is complete.
        QDir(caches.filePath(subject + u'/' + kStreaming)).removeRecursively();
    }
}

Outcome prepare(const QString& subjectFolder, const QByteArray& passphrase,
                const ExtractionLimits& limits, const ExtractionProgress& progress,
                const QString& streamedFolder)
{
    recover(subjectFolder);
    const QDir folder(subjectFolder);
    const QString staging = folder.filePath(kStaging);
    // Anything left in staging is cleared, so unpacking always starts from an empty folder.
    QDir(staging).removeRecursively();

    const auto fail = [&](Outcome outcome) {
        QDir(staging).removeRecursively();
        return outcome;
    };
    Outcome outcome = Outcome::Installed;
    // A streamed folder renamed into staging skips unpacking, and progress(1, 1) reports it as
    // complete; if the rename fails, the archive is unpacked instead.
    if (streamedFolder.isEmpty() || !QDir().rename(streamedFolder, staging)) {
        if (!streamedFolder.isEmpty())
            QDir(streamedFolder).removeRecursively(); // unpacked again from the archive
        outcome = unpack(folder.filePath(kArchive), staging, limits, progress);
    } else if (progress) {
        progress(1, 1);
    }
    if (outcome != Outcome::Installed)
        return fail(outcome);
    const QString images = QDir(staging).filePath(kImages);
    if (QFileInfo::exists(images)) {
        // The pictures get no progress callback. An unreadable images.zip is tolerated, but any
        // other failure fails the whole installation.
        outcome = unpack(images, staging, limits, {});
        if (outcome == Outcome::ArchiveUnreadable)
            qCWarning(lcInstall) << "the pictures of" << subjectFolder << "could not be read";
        else if (outcome != Outcome::Installed)
            return fail(outcome);
        QFile::remove(images);
    }
    // Interrupted returns without fail, so the staging folder stays for the hook's caller to look
    // at.
    if (!proceed(Step::Unpacked))
        return Outcome::Interrupted;
    outcome = checkDatabase(QDir(staging).filePath(kDatabase), passphrase);
    if (outcome != Outcome::Installed) {
        qCWarning(lcInstall) << "the archive of" << subjectFolder << "holds no usable bank";
        return fail(outcome);
    }
    // The archive is deleted only after the database passed its check, so a bad bank leaves the
    // archive for another attempt.
    QFile::remove(folder.filePath(kArchive));
    return proceed(Step::Checked) ? Outcome::Installed : Outcome::Interrupted;
}

Outcome commit(const QString& subjectFolder, const QString& version, const QByteArray& passphrase)
{
    QDir folder(subjectFolder);
    const QDir staging(folder.filePath(kStaging));
    // commit needs the staging folder that a successful prepare leaves behind.
    if (!staging.exists())
        return Outcome::NotSwapped;
    const QString oldDatabase = folder.filePath(kBank + u'/' + kDatabase);
    // A bank that cannot be read holds no progress that could be carried; it
    // is kept aside, never deleted, and the new bank takes its place.
    QString setAside;
    // The suffix is the current time to the second, in the form yyyyMMddhhmmss.
    if (QFileInfo(oldDatabase).isFile() && !readable(oldDatabase, passphrase)) {
        setAside =
            kUnreadable + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
        if (!folder.rename(kBank, setAside)) {
            QDir(staging.path()).removeRecursively();
            return Outcome::NotSwapped;
        }
        qCWarning(lcInstall) << "the installed bank cannot be read; kept as" << setAside;
    }
    const auto putBackUnreadable = [&] {
        if (!setAside.isEmpty())
            folder.rename(setAside, kBank);
    };
    // Once the old bank has been set aside, oldDatabase no longer exists, so no progress is
    // carried. A failed carry leaves the old bank untouched and discards staging.
    if (QFileInfo(oldDatabase).isFile() &&
        !BankUserData::carry(oldDatabase, staging.filePath(kDatabase), passphrase)) {
        qCWarning(lcInstall)
            << "could not carry the user's progress into the new bank; the old bank stays";
        QDir(staging.path()).removeRecursively();
        return Outcome::ProgressNotCarried;
    }
    if (!proceed(Step::ProgressCarried))
        return Outcome::Interrupted;
    // The stamp is written before the ready marker, so recover never finds a ready bank without a
    // version.
    if (!writeMarker(staging.filePath(kStamp), version.toUtf8()) ||
        !writeMarker(staging.filePath(kReady), {})) {
        QDir(staging.path()).removeRecursively();
        putBackUnreadable();
        return Outcome::NotSwapped;
    }
    if (!proceed(Step::Marked))
        return Outcome::Interrupted;

    // A retired folder left from before is removed so that the rename into it can succeed.
    QDir(folder.filePath(kRetired)).removeRecursively();
    const bool hadBank = exists(folder, kBank);
    // If this rename fails, the old bank is still in place and only staging is discarded.
    if (hadBank && !folder.rename(kBank, kRetired)) {
        QDir(staging.path()).removeRecursively();
        return Outcome::NotSwapped;
    }
    if (!proceed(Step::OldMovedAside))
        return Outcome::Interrupted;
    // If the new bank cannot be moved in, the retired bank is renamed back, so the subject keeps
    // its old bank rather than none.
    if (!folder.rename(kStaging, kBank)) {
        if (hadBank)
            folder.rename(kRetired, kBank); // keep the old bank rather than none
        QDir(staging.path()).removeRecursively();
        putBackUnreadable();
        return Outcome::NotSwapped;
    }
    if (!proceed(Step::NewInPlace))
        return Outcome::Interrupted;
    // Should an interruption come before this cleanup, recover removes the leftover marker and the
    // retired bank.
    QFile::remove(folder.filePath(kBank + u'/' + kReady));
    QDir(folder.filePath(kRetired)).removeRecursively();
    return proceed(Step::Cleaned) ? Outcome::Installed : Outcome::Interrupted;
}

Outcome install(const QString& subjectFolder, const QString& version, const QByteArray& passphrase,
                const ExtractionLimits& limits)
{
    // install runs prepare without progress or a streamed folder, and commits only when preparing
    // succeeded; otherwise it returns prepare's outcome.
    const Outcome prepared = prepare(subjectFolder, passphrase, limits);
    return prepared == Outcome::Installed ? commit(subjectFolder, version, passphrase) : prepared;
}

QString installedVersion(const QString& subjectFolder)
{
    QFile stamp(QDir(subjectFolder).filePath(kBank + u'/' + kStamp));
    // A bank without a stamp, or no bank at all, gives an empty version.
    return stamp.open(QIODevice::ReadOnly) ? QString::fromUtf8(stamp.readAll()) : QString();
}

} // namespace BankInstaller
