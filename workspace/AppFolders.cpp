#include "workspace/AppFolders.h"

#include <QDir>
#include <QStandardPaths>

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

} // namespace

QString documents()
{
    const QString h = home();
    if (!h.isEmpty())
        return joined(h, QStringLiteral("Documents"));
    return joined(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                  QStringLiteral("Documents"));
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
