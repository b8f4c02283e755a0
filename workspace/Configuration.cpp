#include "workspace/Configuration.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace Configuration {
namespace {

QString configurationFile()
{
    const QString explicitFile = qEnvironmentVariable("ORVANE_CONFIG");
    if (!explicitFile.isEmpty())
        return explicitFile;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("orvane.conf"));
}

QString value(const char* environmentVariable, const QString& key, const QString& fallback)
{
    if (qEnvironmentVariableIsSet(environmentVariable))
        return qEnvironmentVariable(environmentVariable);
    const QSettings file(configurationFile(), QSettings::IniFormat);
    return file.value(key, fallback).toString();
}

} // namespace

QByteArray bankPassphrase()
{
    return value("ORVANE_BANK_PASSPHRASE", QStringLiteral("bank/passphrase"),
                 QStringLiteral("qT7#mirelo!pask&Wend0v+Yg4u"))
        .toUtf8();
}

} // namespace Configuration
