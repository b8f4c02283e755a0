/*
 * Answers each setting by asking the environment, then the user's INI file, then the system's INI
 * file, and finally falling back to a built-in default. Both files are opened afresh on every
 * call, so edits take effect without a restart. Numeric settings parse the text and fall back to
 * their default, or are bounded, when the value is not usable.
 */
#include "workspace/Configuration.h"

#include <QDir>

#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <limits>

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

QString systemConfigurationFile()
{
    const QString explicitFile = qEnvironmentVariable("ORVANE_SYSTEM_CONFIG");
    return explicitFile.isEmpty() ? QStringLiteral("/etc/orvane/orvane.conf") : explicitFile;
}

QString value(const char* environmentVariable, const QString& key, const QString& fallback)
{
    // Being set is what counts: an environment variable set to an empty string overrides both
    // files.
    if (qEnvironmentVariableIsSet(environmentVariable))
        return qEnvironmentVariable(environmentVariable);
    for (const QString& path : {configurationFile(), systemConfigurationFile()}) {
        const QSettings file(path, QSettings::IniFormat);
        // contains decides, so a key that is present but empty in the user's file still hides the
        // system's value.
        if (file.contains(key))
            return file.value(key).toString();
    }
    return fallback;
}

} // namespace

QByteArray bankPassphrase()
{
    return value("ORVANE_BANK_PASSPHRASE", QStringLiteral("bank/passphrase"),
                 QStringLiteral("qT7#mirelo!pask&Wend0v+Yg4u"))
        .toUtf8();
}

} // namespace Configuration

namespace Configuration {

QString accountServiceUrl()
{
    return value("ORVANE_ACCOUNT_URL", QStringLiteral("services/account"),
                 QStringLiteral("http://127.0.0.1:8080"));
}

QString catalogueServiceUrl()
{
    return value("ORVANE_CATALOGUE_URL", QStringLiteral("services/catalogue"),
                 QStringLiteral("http://127.0.0.1:8080"));
}

QString trustedCaFile()
{
    return value("ORVANE_CA_FILE", QStringLiteral("network/caFile"), QString());
}

int bankPageCacheKiB()
{
    constexpr int kDefault = 32 * 1024;
    bool ok = false;
    const int kib = value("ORVANE_BANK_CACHE_KIB", QStringLiteral("bank/pageCacheKiB"),
                          QString::number(kDefault))
                        .toInt(&ok);
    // A value that does not parse as an int, such as "3000000000", gives the default 32768; a
    // parsed value is bounded, so 1000 becomes 2048 and 500000 becomes 262144.
    return ok ? std::clamp(kib, 2 * 1024, 256 * 1024) : kDefault;
}

namespace {

// A positive whole number from the configuration, else the default.
qint64 positive(const char* environmentVariable, const QString& key, qint64 fallback)
{
    bool ok = false;
    const qint64 number =
        value(environmentVariable, key, QString::number(fallback)).toLongLong(&ok);
    // Zero, negative numbers and text all give the fallback, for example 4LL << 30 = 4294967296
    // bytes for the archive size.
    return ok && number > 0 ? number : fallback;
}

} // namespace

qint64 archiveMaxBytes()
{
    return positive("ORVANE_ARCHIVE_MAX_BYTES", QStringLiteral("archive/maxBytes"), 4LL << 30);
}

int archiveMaxEntries()
{
    return int(std::min<qint64>(
        positive("ORVANE_ARCHIVE_MAX_ENTRIES", QStringLiteral("archive/maxEntries"), 50000),
        std::numeric_limits<int>::max()));
}

int archiveMaxRatio()
{
    return int(std::min<qint64>(
        positive("ORVANE_ARCHIVE_MAX_RATIO", QStringLiteral("archive/maxRatio"), 200), 100000));
}

int requestTimeoutMs()
{
    bool ok = false;
    const int ms = value("ORVANE_REQUEST_TIMEOUT_MS", QStringLiteral("network/requestTimeoutMs"),
                         QStringLiteral("15000"))
                       .toInt(&ok);
    // Zero, negative or unparsable times give 15000 ms.
    return ok && ms > 0 ? ms : 15000;
}

} // namespace Configuration
