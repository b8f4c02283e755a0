#include "catalogue/SubjectChooser.h"

#include "bank/DAO.h"
#include "catalogue/BankInstaller.h"
#include "platform/core/VersionText.h"
#include "workspace/BankLocation.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChoose, "orvane.catalogue")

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

Result<> SubjectChooser::chooseSubject(const KeMuDTO& subject)
{
    const QString folder = subject.folderName();
    qCInfo(lcChoose, "文件名：%s", qUtf8Printable(folder));
    if (!isSafeFolderName(folder)) {
        qCWarning(lcChoose) << "refused folder name" << folder;
        return Failure{};
    }
    DBPathModel& settings = m_settings;
    const BankLocation bank(m_cachesFolder, folder);
    // The version the bank on disk was installed as: its stamp, else what was recorded.
    QString installed = BankInstaller::installedVersion(bank.downPath());
    if (installed.isEmpty())
        installed = settings.dbVersion(folder).value_or(QString());

    settings.saveCurrentDBPath(folder);
    settings.saveDownPath(subject.downlink, subject.sha256);
    settings.saveDBName(subject.subname);
    settings.saveDBVersion(folder, subject.ver);
    m_manager.closeDataBase();
    m_manager.openDataBase();

    // An odd version in the catalogue or on disk is never taken for a newer bank.
    const bool upgrade = VersionText::isNewer(subject.ver, installed);
    // A bank file that cannot be read is downloaded again; installing keeps it aside.
    if (!subject.ver.isNull() && bank.hasDB() && !upgrade && DAO(m_manager).bankReadable()) {
        m_manager.closeDataBase();
        m_manager.openDataBase();
        return {};
    }
    settings.saveDBName(subject.subname);
    return m_downloads.beginDownLoad(subject.downlink, folder, subject.subname, subject.ver,
                                     subject.sha256);
}
