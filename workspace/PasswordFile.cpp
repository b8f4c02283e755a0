/*
 * Keeps one account and its password as a single JSON object in one file. read returns the
 * password only when the stored account equals the asked one, write replaces the file atomically
 * through QSaveFile, and remove deletes it.
 */
#include "workspace/PasswordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const QString kAccount = QStringLiteral("account");
const QString kPassword = QStringLiteral("password");

} // namespace

std::optional<QString> PasswordFile::read(const QString& account) const
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 64 KiB; text that does not parse as a JSON object gives an empty object, so
    // the account check below fails and nothing is returned.
    const QJsonObject kept = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    if (account.isEmpty() || kept.value(kAccount).toString() != account ||
        !kept.value(kPassword).isString())
        return std::nullopt;
    return kept.value(kPassword).toString();
}

bool PasswordFile::write(const QString& account, const QString& password)
{
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile out(m_filePath);
    // Owner-only before a byte of the password is in it.
    if (!out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        m_error = out.errorString();
        return false;
    }
    out.write(QJsonDocument(QJsonObject{{kAccount, account}, {kPassword, password}}).toJson());
    if (!out.commit()) {
        m_error = out.errorString();
        return false;
    }
    return true;
}

bool PasswordFile::remove()
{
    // A file that is already missing counts as removed.
    return !QFile::exists(m_filePath) || QFile::remove(m_filePath);
}
