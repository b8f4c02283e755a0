/*
 * Builds the paths of one installed bank from its root, which is the caches folder joined with the
 * bank's folder name, and of each account's copy under the documents folder; the shown code only
 * checks these files and never creates them.
 */
#include "workspace/BankLocation.h"

#include "workspace/DBPathModel.h"

#include <QDir>
#include <QFileInfo>

BankLocation::BankLocation(const QString& cachesFolder, const QString& folderName)
    : m_root(QDir(cachesFolder).filePath(folderName))
{
}

QString BankLocation::accountCopiesFolder(const QString& documentsFolder)
{
    return QDir(documentsFolder).filePath(QStringLiteral("Banks"));
}

QString BankLocation::accountCopyPath(const QString& documentsFolder, const QString& userName,
                                      const QString& folderName)
{
    // The user name goes through DBPathModel::safeFileName before it becomes a folder; the folder
    // name is joined as given.
    return QDir(accountCopiesFolder(documentsFolder))
        .filePath(DBPathModel::safeFileName(userName) + u'/' + folderName +
                  QStringLiteral("/MedicalDB.db"));
}

QString BankLocation::zipPath() const
{
    return QDir(m_root).filePath(QStringLiteral("MedicalDB.zip"));
}

QString BankLocation::DBPath() const
{
    return QDir(m_root).filePath(QStringLiteral("MedicalDB/MedicalDB.db"));
}

QString BankLocation::imgPath() const
{
    return QDir(m_root).filePath(QStringLiteral("MedicalDB/images"));
}

bool BankLocation::hasDB() const
{
    return QFileInfo(DBPath()).isFile();
}
