#pragma once

#include "catalogue/ArchiveExtractor.h"
#include "catalogue/BankInstaller.h"
#include "catalogue/HttpManage.h"
#include "platform/core/Result.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class DatabaseManager;

// The bank downloads of the process, oldest first. A finished download is
// unpacked and checked on a worker thread, then put in place on the main
// thread (with the subject's bank closed meanwhile when it is the open one),
// and leaves the list. A download or installation that failed stays, marked
// failed, until the same subject is started again (which resumes a partial
// file). Every end of a download posts "DownLoadComplete".
class DownLoadModel : public QObject {
    Q_OBJECT

public:
    static constexpr char kDownLoadComplete[] = "DownLoadComplete";

    DownLoadModel(QString cachesFolder, QByteArray passphrase, DatabaseManager* bank = nullptr,
                  ExtractionLimits limits = archiveLimits());
    ~DownLoadModel() override;

    // The bank a signed-in session has open, closed while its files are
    // replaced; forgetting it leaves a newer session's bank in place.
    void setOpenBank(DatabaseManager* bank) { m_bank = bank; }
    void forgetOpenBank(const DatabaseManager* bank);

    const QList<HttpManage*>& downLoadList() const { return m_downLoadList; }

    // Starts a download unless one with the same display name is running, in
    // which case the failure says "%@正在下载中" (a link that is not http or
    // https fails without words). version is what the installed bank is
    // stamped with; sha256, when given, the digest the archive must have to
    // be installed.
    Result<> beginDownLoad(const QString& link, const QString& folderName, const QString& title,
                           const QString& version = {}, const QString& sha256 = {});
    bool isDownloading(const QString& title) const;
    // Starts a failed download again (resuming what had arrived).
    void retry(HttpManage* failed);

    // The configured limits of what an archive may unpack to.
    static ExtractionLimits archiveLimits();

signals:
    // A download was installed and has left the list; just before "DownLoadComplete".
    void installed(const QString& title);

private:
    void requestFinished(HttpRequest* request);
    void requestFailed(HttpRequest* request);
    void finishInstall(HttpManage* entry, BankInstaller::Outcome prepared);
    void followTransfer(HttpManage* entry);
    HttpManage* entryFor(HttpRequest* request) const;
    void remove(HttpManage* entry);

    QString m_cachesFolder;
    QByteArray m_passphrase;
    DatabaseManager* m_bank;
    ExtractionLimits m_limits;
    QList<HttpManage*> m_downLoadList;
};
