/*
 * Decides where the application's files live and keeps them owner-only. When the home variable is
 * set, every path is built under that one folder, with Library subfolders; otherwise each path
 * comes from Qt's standard locations. makePrivate sets the process umask, then walks the same
 * roots and tightens anything that group or others could reach.
 */
#include "workspace/AppFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcFolders, "orvane.folders")

namespace AppFolders {
namespace {

QString home()
{
    return qEnvironmentVariable(kHomeVariable);
}

QString joined(const QString& base, const QString& relative)
{
    return QDir(base).filePath(relative);
}

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser;
constexpr QFileDevice::Permissions kOwnerFolder =
    kOwnerFile | QFileDevice::ExeOwner | QFileDevice::ExeUser;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

// Takes group and others off; links are left alone (they may point anywhere).
void tighten(const QFileInfo& entry)
{
    // Entries already closed to group and others are left as they are, so a walk over a tidy tree
    // changes nothing.
    if (entry.isSymLink() || !(entry.permissions() & kOthers))
        return;
    // Owner and special bits are kept and group and other bits cleared; owner read and write are
    // added, plus execute for a folder so it can still be entered. A 0755 folder becomes 0700 and
    // a 0644 file becomes 0600.
    const QFileDevice::Permissions wanted =
        (entry.permissions() & ~kOthers) | (entry.isDir() ? kOwnerFolder : kOwnerFile);
    if (!QFile::setPermissions(entry.filePath(), wanted))
        qCWarning(lcFolders) << "cannot make" << entry.filePath() << "owner-only";
}

// The folders everything of the application lives under.
QStringList roots()
{
    const QString h = home();
    if (!h.isEmpty())
        return {h};
    // Without the home variable, the data, cache and configuration locations are all walked, since
    // data, caches and preferencesFile use all three.
    return {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)};
}

} // namespace

void makeNewFilesPrivate()
{
    ::umask(S_IRWXG | S_IRWXO);
}

void makePrivate()
{
    makeNewFilesPrivate();
    for (const QString& root : roots()) {
        if (root.isEmpty() || !QFileInfo(root).isDir())
            continue;
        tighten(QFileInfo(root));
        // The walk includes hidden and system entries. Without FollowSymlinks it does not descend
        // through linked folders, and tighten skips the links themselves.
        QDirIterator walk(root,
                          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            walk.next();
            tighten(walk.fileInfo());
        }
    }
}

QString data()
{
    const QString h = home();
    if (!h.isEmpty())
        return h;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString documents()
{
    return joined(data(), QStringLiteral("Documents"));
}

QString caches()
{
    const QString h = home();
    if (!h.isEmpty())
        return joined(h, QStringLiteral("Library/Caches"));
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString preferencesFile()
{
    const QString h = home();
    if (!h.isEmpty())
        return joined(h, QStringLiteral("Library/Preferences/orvane.ini"));
    return joined(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                  QStringLiteral("orvane.ini"));
}

QString crashReports()
{
    const QString h = home();
    if (!h.isEmpty())
        return joined(h, QStringLiteral("Library/CrashReports"));
    return joined(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                  QStringLiteral("CrashReports"));
}

} // namespace AppFolders
