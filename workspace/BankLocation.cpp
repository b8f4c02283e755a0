#include "workspace/BankLocation.h"

#include <QDir>
#include <QFileInfo>

BankLocation::BankLocation(const QString& cachesFolder, const QString& folderName)
    : m_root(QDir(cachesFolder).filePath(folderName))
{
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
