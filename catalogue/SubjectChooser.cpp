#include "catalogue/SubjectChooser.h"

#include "bank/DAO.h"
#include "catalogue/BankInstaller.h"
#include "platform/core/VersionText.h"
#include "workspace/BankLocation.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChoose, "orvane.catalogue")

namespace {

// The keys of a waiting subject in the settings.
const QString kFolder = QStringLiteral("folder");
const QString kName = QStringLiteral("name");
const QString kLink = QStringLiteral("link");
const QString kSha256 = QStringLiteral("sha256");
const QString kVersion = QStringLiteral("version");

// Records the subject as the current one, as the catalogue describes it.
void makeCurrent(DBPathModel& settings, const QString& folder, const QString& name,
                 const QString& link, const QString& sha256, const QString& version)
{
    settings.saveCurrentDBPath(folder);
    settings.saveDownPath(link, sha256);
    settings.saveDBName(name);
    settings.saveDBVersion(folder, version);
}

} // namespace

SubjectChooser::SubjectChooser(DBPathModel& settings, QString cachesFolder,
                               DatabaseManager& manager, DownLoadModel& downloads)
    : m_settings(settings), m_cachesFolder(std::move(cachesFolder)), m_manager(manager),
      m_downloads(downloads)
{
}

bool SubjectChooser::isSafeFolderName(const QString& folderName)
{
    return !folderName.isEmpty() && !folderName.contains(u'/') && !folderName.contains(u'\\') &&
           folderName != u"." && folderName != u"..";
}

bool SubjectChooser::needsDownload(const KeMuDTO& subject) const
{
    return !isSafeFolderName(subject.folderName()) ||
           !BankLocation(m_cachesFolder, subject.folderName()).hasDB();
}

bool SubjectChooser::anotherBankInUse(const QString& folder)
{
    const QString current = m_settings.currentPath().value_or(QString());
    return !current.isEmpty() && current != folder && isSafeFolderName(current) &&
           BankLocation(m_cachesFolder, current).hasDB();
}

Result<SubjectChoice> SubjectChooser::chooseSubject(const KeMuDTO& subject)
{
    const QString folder = subject.folderName();
    qCInfo(lcChoose, "文件名：%s", qUtf8Printable(folder));
    if (!isSafeFolderName(folder)) {
        qCWarning(lcChoose) << "refused folder name" << folder;
        return Failure{};
    }
    DBPathModel& settings = m_settings;
    const BankLocation bank(m_cachesFolder, folder);
    if (!bank.hasDB() && anotherBankInUse(folder)) {
        settings.saveWaitingSubject({{kFolder, folder},
                                     {kName, subject.subname},
                                     {kLink, subject.downlink},
                                     {kSha256, subject.sha256},
                                     {kVersion, subject.ver}});
        const Result<> started = m_downloads.beginDownLoad(
            subject.downlink, folder, subject.subname, subject.ver, subject.sha256);
        // Already on its way, it still waits; a link refused leaves nothing to wait for.
        if (!started && started.message().isEmpty())
            settings.saveWaitingSubject({});
        if (!started)
            return Failure{started.message()};
        return SubjectChoice::Waiting;
    }
    if (!settings.waitingSubject().isEmpty())
        settings.saveWaitingSubject({}); // the choice made last wins
    // The version the bank on disk was installed as: its stamp, else what was recorded.
    QString installed = BankInstaller::installedVersion(bank.downPath());
    if (installed.isEmpty())
        installed = settings.dbVersion(folder).value_or(QString());

    makeCurrent(settings, folder, subject.subname, subject.downlink, subject.sha256, subject.ver);
    m_manager.closeDataBase();
    m_manager.openDataBase();

    // An odd version in the catalogue or on disk is never taken for a newer bank.
    const bool upgrade = VersionText::isNewer(subject.ver, installed);
    // A bank file that cannot be read is downloaded again; installing keeps it aside.
    const bool readable = bank.hasDB() && DAO(m_manager).bankReadable();
    if (!subject.ver.isNull() && readable && !upgrade) {
        m_manager.closeDataBase();
        m_manager.openDataBase();
        return SubjectChoice::Current;
    }
    settings.saveDBName(subject.subname);
    const Result<> started = m_downloads.beginDownLoad(subject.downlink, folder, subject.subname,
                                                       subject.ver, subject.sha256);
    if (!started)
        return Failure{started.message()};
    return readable ? SubjectChoice::Current : SubjectChoice::Downloading;
}

std::optional<QString> SubjectChooser::takeWaitingSubject(DBPathModel& settings,
                                                          const QString& cachesFolder,
                                                          DatabaseManager& manager)
{
    const StringDictionary waiting = settings.waitingSubject();
    const QString folder = waiting.value(kFolder);
    if (!isSafeFolderName(folder))
        return std::nullopt;
    const BankLocation bank(cachesFolder, folder);
    const QString version = waiting.value(kVersion);
    if (!bank.hasDB() ||
        VersionText::isNewer(version, BankInstaller::installedVersion(bank.downPath())))
        return std::nullopt;
    makeCurrent(settings, folder, waiting.value(kName), waiting.value(kLink),
                waiting.value(kSha256), version);
    settings.saveWaitingSubject({});
    manager.closeDataBase();
    manager.openDataBase();
    return waiting.value(kName);
}
