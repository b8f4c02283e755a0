/*
 * Keeps each account's copy of an installed bank in step with it. identityOf reduces the installed
 * file to inode, size and nanosecond modification time. isCurrent compares that identity with the
 * ".source" record beside the copy, and markCurrent rewrites the record. refresh builds a fresh
 * ".incoming" file with progress cleared, then either carries progress from a readable old copy or
 * moves an unreadable one aside, and finally renames the new file over the copy. adopt does the
 * copy and rename without clearing anything, and it leaves no record.
 */
#include "bank/AccountCopy.h"

#include "bank/BankKeyCache.h"
#include "bank/BankUserData.h"
#include "bank/SqlConnection.h"
#include "workspace/DataNotices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcCopy, "orvane.bank.copy")

namespace AccountCopy {
namespace {

// Suffixes added to the copy's path: the identity record, the file being built before its rename,
// and SQLite's rollback journal name.
const QString kSourceSuffix = QStringLiteral(".source");
const QString kIncomingSuffix = QStringLiteral(".incoming");
const QString kJournalSuffix = QStringLiteral("-journal");

Failure notMade()
{
    return Failure{QStringLiteral("无法为当前账号准备题库，请检查磁盘空间后重试")};
}

// What identifies the installed file as it is now: a replaced or rewritten
// bank differs in one of these.
QByteArray identityOf(const QString& installedPath)
{
    // Returns an empty identity when the installed file cannot be stat'ed; callers take that to
    // mean there is no installed bank.
    struct stat status {};
    if (::stat(QFile::encodeName(installedPath).constData(), &status) != 0)
        return {};
    // Example: inode 42, 1048576 bytes, modified at 1234 s and 5 ns gives "42:1048576:1234.5".
    return QByteArray::number(qulonglong(status.st_ino)) + ':' +
           QByteArray::number(qlonglong(status.st_size)) + ':' +
           QByteArray::number(qlonglong(status.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(status.st_mtim.tv_nsec));
}

// Copies the file and flushes it to the disk before anyone renames it into place.
bool copyFile(const QString& from, const QString& to)
{
    // Leftovers of an earlier attempt are removed first. QFile::copy refuses to overwrite an
    // existing file, and SQLite would apply a stale journal to the new file when it is opened.
    QFile::remove(to);
    QFile::remove(to + kJournalSuffix);
    if (!QFile::copy(from, to)) {
        qCWarning(lcCopy) << "cannot copy" << from << "to" << to;
        return false;
    }
    QFile written(to);
    // The file is opened again only to get a descriptor for fsync. If the open or the sync fails,
    // the partial file is deleted so it is never renamed into place.
    if (!written.open(QIODevice::ReadWrite) || ::fsync(written.handle()) != 0) {
        QFile::remove(to);
        return false;
    }
    return true;
}

// Replaces target with the finished file in one step.
bool putInPlace(const QString& finished, const QString& target)
{
    // On POSIX, rename replaces an existing target in one step, so readers see either the old copy
    // or the finished one. On failure the finished file is deleted and the target is left
    // untouched.
    if (std::rename(QFile::encodeName(finished).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        qCWarning(lcCopy) << "cannot put" << finished << "in place of" << target;
        QFile::remove(finished);
        return false;
    }
    return true;
}

enum class Readability { Readable, Busy, Unreadable };

// Opens the file with the cached key, then counts tQue rows; a wrong key or a damaged file fails
// at one of these two steps. A locked file is reported as Busy, so refresh gives up instead of
// setting a good copy aside.
Readability readability(const QString& path, const QByteArray& passphrase)
{
    SqlOpenFailure failure = SqlOpenFailure::None;
    std::unique_ptr<SqlConnection> db =
        SqlConnection::open(path, BankKeyCache::keyFor(path, passphrase), {}, &failure);
    if (!db)
        return failure == SqlOpenFailure::Busy ? Readability::Busy : Readability::Unreadable;
    std::optional<ResultSet> rows = db->executeQuery(QStringLiteral("select count(*) from tQue"));
    return rows && rows->next() ? Readability::Readable : Readability::Unreadable;
}

// A copy that cannot be read is moved aside with its journal, never deleted.
bool keepAside(const QString& copyPath)
{
    // The millisecond time in the name keeps copies set aside on different runs apart.
    const QString aside =
        copyPath + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    // If the copy itself cannot be moved, nothing is posted and refresh fails. A journal that
    // fails to move does not count as a failure.
    if (!QFile::rename(copyPath, aside))
        return false;
    if (QFileInfo::exists(copyPath + kJournalSuffix))
        QFile::rename(copyPath + kJournalSuffix, aside + kJournalSuffix);
    qCWarning(lcCopy) << "the account's copy of the bank cannot be read; kept as" << aside;
    DataNotices::post(
        QStringLiteral("本科目的做题记录文件已损坏，无法读取。原文件已原样保留在：\n%1\n"
                       "已按题库重新建立，此后的作答、收藏和笔记照常保存。")
            .arg(QDir::toNativeSeparators(aside)));
    return true;
}

} // namespace

// A missing installed bank counts as current, so a copy is never rebuilt from nothing. Otherwise
// the copy must exist and its ".source" must equal the identity byte for byte. A missing or
// unreadable record therefore forces a refresh.
bool isCurrent(const QString& installedPath, const QString& copyPath)
{
    const QByteArray installed = identityOf(installedPath);
    if (installed.isEmpty())
        return true;
    if (!QFileInfo(copyPath).isFile())
        return false;
    QFile source(copyPath + kSourceSuffix);
    return source.open(QIODevice::ReadOnly) && source.readAll() == installed;
}

bool markCurrent(const QString& installedPath, const QString& copyPath)
{
    const QByteArray identity = identityOf(installedPath);
    // QSaveFile writes to a temporary file and renames it on commit, so a crash leaves either the
    // old record or the new one. An empty identity returns false before any file is opened.
    QSaveFile file(copyPath + kSourceSuffix);
    return !identity.isEmpty() && file.open(QIODevice::WriteOnly) &&
           file.write(identity) == identity.size() && file.commit();
}

// Returns true when some question row has any user column set, and false when none has. Returns
// nothing when the bank cannot be opened or queried, or fails while its rows are read.
std::optional<bool> holdsProgress(const QString& path, const QByteArray& passphrase)
{
    std::unique_ptr<SqlConnection> db =
        SqlConnection::open(path, BankKeyCache::keyFor(path, passphrase));
    std::optional<ResultSet> rows =
        db ? db->executeQuery(QStringLiteral(
                 "select 1 from tQue where userStatus is not null or userAnswer is not null or "
                 "userFav is not null or userNote is not null limit 1"))
           : std::nullopt;
    if (!rows)
        return std::nullopt;
    const bool any = rows->next();
    if (rows->failed())
        return std::nullopt;
    return any;
}

// Clears everything in a single UPDATE; its where clause skips rows that were never touched. A
// failure to open or update gives the same disk-space message as the other steps.
Result<> clearProgress(const QString& path, const QByteArray& passphrase)
{
    std::unique_ptr<SqlConnection> db =
        SqlConnection::open(path, BankKeyCache::keyFor(path, passphrase));
    if (!db || !db->executeUpdate(QStringLiteral(
                   "update tQue set userStatus = null, userAnswer = null, userFav = null, "
                   "userNote = null where userStatus is not null or userAnswer is not null or "
                   "userFav is not null or userNote is not null")))
        return notMade();
    return {};
}

Result<> refresh(const QString& installedPath, const QString& copyPath,
                 const QByteArray& passphrase)
{
    // A missing installed bank or a folder that cannot be made fails before any file is written.
    if (!QFileInfo(installedPath).isFile() || !QDir().mkpath(QFileInfo(copyPath).absolutePath()))
        return notMade();
    const QString incoming = copyPath + kIncomingSuffix;
    // The new file starts with no progress; whatever it ends up holding comes only from the old
    // copy.
    if (!copyFile(installedPath, incoming) || !clearProgress(incoming, passphrase)) {
        QFile::remove(incoming);
        return notMade();
    }
    bool carried = false;
    if (QFileInfo(copyPath).isFile()) {
        // Reading the old copy also rolls back what a crash left half-written
        // in it; its journal must be gone before a new file takes its name.
        switch (readability(copyPath, passphrase)) {
        case Readability::Readable:
            if (!BankUserData::carry(copyPath, incoming, passphrase) ||
                QFileInfo::exists(copyPath + kJournalSuffix)) {
                QFile::remove(incoming);
                return notMade();
            }
            carried = true;
            break;
        // A copy held by another connection is neither carried nor set aside: refresh fails and
        // the old copy stays as it is.
        case Readability::Busy: QFile::remove(incoming); return notMade();
        case Readability::Unreadable:
            // An unreadable copy is moved aside. The new file then goes in without progress and is
            // marked as made afresh.
            if (!keepAside(copyPath)) {
                QFile::remove(incoming);
                return notMade();
            }
            break;
        }
    }
    // Written first: a crash between the two leaves a marker too many (sync
    // then reads the account's progress again), never one too few.
    if (!carried && !QFile(madeAfreshMarker(copyPath)).open(QIODevice::WriteOnly))
        qCWarning(lcCopy) << "cannot mark" << copyPath << "as made afresh";
    if (!putInPlace(incoming, copyPath))
        return notMade();
    // Without the record the next open refreshes again, carrying from this copy.
    if (!markCurrent(installedPath, copyPath))
        qCWarning(lcCopy) << "cannot record where" << copyPath << "was made from";
    return {};
}

// Example: "/d/a/bank.db" gives "/d/a/bank.db.afresh".
QString madeAfreshMarker(const QString& copyPath)
{
    return copyPath + QStringLiteral(".afresh");
}

Result<> adopt(const QString& installedPath, const QString& copyPath, const QByteArray& passphrase)
{
    // An existing copy, readable or not, is kept as it is and counts as success.
    if (QFileInfo(copyPath).isFile())
        return {};
    if (!QDir().mkpath(QFileInfo(copyPath).absolutePath()))
        return notMade();
    // Opening the installed bank rolls back what a crash left half-written in it.
    if (readability(installedPath, passphrase) != Readability::Readable)
        return notMade();
    const QString incoming = copyPath + kIncomingSuffix;
    // Unlike refresh, the installed bank's progress is kept, and no ".source" record is written.
    // The next isCurrent check therefore returns false and asks for a refresh.
    if (!copyFile(installedPath, incoming) || !putInPlace(incoming, copyPath))
        return notMade();
    return {};
}

} // namespace AccountCopy
