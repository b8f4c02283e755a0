/*
 * Moves progress kept inside installed banks in the caches folder into the owning account's own
 * copy in the documents folder. run reads every account's settings once, then for each installed
 * bank that holds progress picks the account whose current subject it is, adopts the installed
 * database into that account's copy, clears the progress from the installed bank and records where
 * the copy came from. A bank stays as it is when no account claims it or when adopting or clearing
 * fails, and the returned list names each bank that was handed over and its owner.
 */
#include "session/SharedProgressMove.h"

#include "bank/AccountCopy.h"
#include "workspace/BankLocation.h"
#include "workspace/DBPathModel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

#include <optional>

Q_LOGGING_CATEGORY(lcMove, "orvane.move")

namespace SharedProgressMove {
namespace {

struct Account {
    QString userName;
    QDateTime written;
    QString currentSubject; // empty when none
};

// Every account with a settings file in the documents folder, by the name
// the file was given (see DBPathModel::safeFileName), each file read once.
QList<Account> accounts(const QString& documentsFolder)
{
    static const QString suffix = QStringLiteral(".plist");
    QList<Account> found;
    const QDir folder(documentsFolder);
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.plist")}, QDir::Files)) {
        // chopped drops the ".plist" suffix to leave the encoded user name.
        const QString base = file.fileName().chopped(suffix.size());
        // Settings files with ".unreadable-" in their name are ones kept aside and are not
        // accounts.
        if (base.contains(QStringLiteral(".unreadable-")))
            continue;
        const QString userName = QUrl::fromPercentEncoding(base.toUtf8());
        // Decoding and re-encoding must give the file's name back, so a file named in any other
        // form is not read as an account.
        if (DBPathModel::safeFileName(userName) != base)
            continue;
        DBPathModel settings(userName, documentsFolder);
        found.append({userName, file.lastModified(), settings.currentPath().value_or(QString())});
    }
    return found;
}

// The account the shared progress of a subject belongs to; nothing when no
// account names it as current.
std::optional<QString> ownerOf(const QString& folderName, const QList<Account>& accounts)
{
    std::optional<Account> owner;
    for (const Account& account : accounts) {
        if (account.currentSubject != folderName)
            continue;
        // Several accounts can name the same subject; the most recently written settings file
        // wins, and on equal times the first one listed stays.
        if (!owner || account.written > owner->written)
            owner = account;
    }
    return owner ? std::optional(owner->userName) : std::nullopt;
}

} // namespace

QList<Moved> run(const QString& documentsFolder, const QString& cachesFolder,
                 const QByteArray& passphrase)
{
    QList<Moved> moved;
    const QList<Account> known = accounts(documentsFolder);
    for (const QString& folderName :
         QDir(cachesFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const BankLocation installed(cachesFolder, folderName);
        // Only a definite true goes on: a bank without progress, or one whose state could not be
        // read, is left alone.
        if (!installed.hasDB() ||
            AccountCopy::holdsProgress(installed.DBPath(), passphrase) != std::optional(true))
            continue;
        const std::optional<QString> owner = ownerOf(folderName, known);
        if (!owner) {
            qCInfo(lcMove) << "no account has" << folderName
                           << "as its subject; its progress stays";
            continue;
        }
        const QString copy = BankLocation::accountCopyPath(documentsFolder, *owner, folderName);
        // The copy is made before the installed progress is cleared, so a failure at either step
        // never loses the progress.
        if (const Result<> adopted = AccountCopy::adopt(installed.DBPath(), copy, passphrase);
            !adopted) {
            qCWarning(lcMove) << "could not hand the progress in" << folderName << "to its account";
            continue;
        }
        if (!AccountCopy::clearProgress(installed.DBPath(), passphrase)) {
            qCWarning(lcMove) << "could not clear the shared progress in" << folderName;
            continue;
        }
        // A failure to record the source only warns; the bank still counts as moved.
        if (!AccountCopy::markCurrent(installed.DBPath(), copy))
            qCWarning(lcMove) << "could not record where" << copy << "was made from";
        qCInfo(lcMove) << "the progress in" << folderName << "now belongs to its account";
        moved.append({folderName, *owner});
    }
    return moved;
}

} // namespace SharedProgressMove
