#include "catalogue/DownLoadModel.h"

#include "bank/BankKeyCache.h"
#include "bank/DatabaseManager.h"
#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"
#include "workspace/Configuration.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>

Q_LOGGING_CATEGORY(lcDownload, "orvane.download")

DownLoadModel::DownLoadModel(QString cachesFolder, QByteArray passphrase, DatabaseManager* bank,
                             ExtractionLimits limits)
    : m_cachesFolder(std::move(cachesFolder)), m_passphrase(std::move(passphrase)), m_bank(bank),
      m_limits(limits)
{
}

ExtractionLimits DownLoadModel::archiveLimits()
{
    return {Configuration::archiveMaxBytes(), Configuration::archiveMaxEntries(),
            Configuration::archiveMaxRatio()};
}

DownLoadModel::~DownLoadModel()
{
    qDeleteAll(m_downLoadList);
}

void DownLoadModel::forgetOpenBank(const DatabaseManager* bank)
{
    if (m_bank == bank)
        m_bank = nullptr;
}

bool DownLoadModel::isDownloading(const QString& title) const
{
    return std::any_of(
        m_downLoadList.cbegin(), m_downLoadList.cend(),
        [&](const HttpManage* entry) { return !entry->failed && entry->titleStr == title; });
}

Result<> DownLoadModel::beginDownLoad(const QString& link, const QString& folderName,
                                      const QString& title, const QString& version,
                                      const QString& sha256)
{
    if (isDownloading(title))
        return Failure{QStringLiteral("%1正在下载中").arg(title)};
    // A failed download of the same subject gives way to the new start.
    for (HttpManage* entry : QList<HttpManage*>(m_downLoadList)) {
        if (entry->failed && entry->titleStr == title)
            remove(entry);
    }
    auto* entry = new HttpManage;
    entry->titleStr = title;
    entry->version = version;
    entry->sha256 = sha256;
    if (!entry->prepare(link, folderName, m_cachesFolder)) {
        qCWarning(lcDownload) << "refused download link" << link;
        delete entry;
        return Failure{};
    }
    if (!sha256.isEmpty()) {
        // Hashed while it arrives, so that checking costs nothing at the end.
        entry->arrivingDigest = std::make_shared<Sha256Digest>();
        entry->arrivingBytes = std::make_shared<qint64>(0);
        entry->request->setBodyObserver(
            [digest = entry->arrivingDigest, bytes = entry->arrivingBytes](const char* data,
                                                                           qint64 size) {
                digest->update(data, size);
                *bytes += size;
            });
    }
    connect(entry->request.get(), &HttpRequest::finished, this, &DownLoadModel::requestFinished);
    connect(entry->request.get(), &HttpRequest::failed, this, &DownLoadModel::requestFailed);
    connect(entry->request.get(), &HttpRequest::progressed, entry,
            [this, entry] { followTransfer(entry); });
    m_downLoadList.append(entry);
    entry->request->startAsynchronous();
    return {};
}

void DownLoadModel::retry(HttpManage* failed)
{
    if (!failed || !failed->failed || !m_downLoadList.contains(failed))
        return;
    // Copied first: starting again removes the failed entry.
    const QString link = failed->link, folder = failed->folderName, title = failed->titleStr,
                  version = failed->version, sha256 = failed->sha256;
    beginDownLoad(link, folder, title, version, sha256);
}

// A fresh transfer is unpacked as it arrives, and the new bank's key derived
// as soon as its database is out, so that installing ends soon after the
// download. A resumed transfer is unpacked when complete, and so is one the
// catalogue gives a digest for: nothing of it is read as an archive before
// the whole file is known to be the one published.
void DownLoadModel::followTransfer(HttpManage* entry)
{
    if (!entry->streamer) {
        if (entry->request->resumedFrom() > 0 || !entry->sha256.isEmpty())
            return;
        const QString streamed =
            QDir(entry->myPath).filePath(QStringLiteral("MedicalDB.streaming"));
        // Deriving the key (about 0.1 s) on the streaming thread overlaps it
        // with the rest of the transfer; the check then finds it known.
        entry->streamer = std::make_shared<StreamingExtractor>(
            entry->request->partFilePath(), streamed, m_limits,
            [passphrase = m_passphrase](const QString& name, const QString& path) {
                if (name == u"MedicalDB.db")
                    BankKeyCache::keyFor(path, passphrase);
            });
        entry->streamer->start();
    }
    entry->streamer->dataArrived();
}

HttpManage* DownLoadModel::entryFor(HttpRequest* request) const
{
    for (HttpManage* entry : m_downLoadList) {
        if (entry->request.get() == request)
            return entry;
    }
    return nullptr;
}

void DownLoadModel::remove(HttpManage* entry)
{
    m_downLoadList.removeOne(entry);
    // Its request's signal may still be on the stack.
    if (entry->request)
        entry->request.release()->deleteLater();
    entry->deleteLater();
}

void DownLoadModel::requestFinished(HttpRequest* request)
{
    HttpManage* entry = entryFor(request);
    if (!entry)
        return;
    qCInfo(lcDownload) << "科目下载完毕" << entry->titleStr;
    entry->setInstallProgress(0);
    // Unpacking and checking take seconds for a large bank: a worker does
    // them, and the main thread only puts the result in place.
    QPointer<HttpManage> watched(entry);
    std::shared_ptr<StreamingExtractor> streamer = std::move(entry->streamer);
    const QString archive = request->downloadDestinationPath();
    QThreadPool::globalInstance()->start(
        [this, entry, toModel = MainThreadReceiver(this), toEntry = MainThreadReceiver(entry),
         watched, streamer, archive, folder = entry->myPath, passphrase = m_passphrase,
         limits = m_limits, expected = entry->sha256, arrivingDigest = entry->arrivingDigest,
         arrivingBytes = entry->arrivingBytes] {
            // Only the calls handed to the main thread use the model and the entry.
            const auto report = [this, &toModel, watched](BankInstaller::Outcome outcome) {
                toModel.post([this, watched, outcome] {
                    if (watched)
                        finishInstall(watched, outcome);
                });
            };
            QString streamed;
            if (streamer) {
                streamer->finish();
                if (streamer->verify(archive))
                    streamed = streamer->targetFolder();
                else
                    QDir(streamer->targetFolder()).removeRecursively();
            }
            // A transfer from the first byte was hashed as it arrived; a resumed
            // part is read again.
            QString digest;
            if (!expected.isEmpty())
                digest = arrivingDigest && *arrivingBytes == QFileInfo(archive).size()
                             ? arrivingDigest->hex()
                             : sha256HexDigestOfFile(archive);
            if (!expected.isEmpty() && digest != expected) {
                // Not what was published: nothing of it is kept, so that choosing
                // the subject again downloads it again.
                qCWarning(lcDownload) << "archive digest differs from the catalogue's" << archive;
                if (!streamed.isEmpty())
                    QDir(streamed).removeRecursively();
                QFile::remove(archive);
                report(BankInstaller::Outcome::NotAsPublished);
                return;
            }
            int lastPercent = -1;
            const BankInstaller::Outcome prepared = BankInstaller::prepare(
                folder, passphrase, limits,
                [&](qint64 done, qint64 total) {
                    const int percent = total > 0 ? int(done * 100 / total) : 0;
                    if (percent == lastPercent)
                        return;
                    lastPercent = percent;
                    toEntry.post([entry, percent] { entry->setInstallProgress(percent / 100.0); });
                },
                streamed);
            report(prepared);
        });
}

void DownLoadModel::finishInstall(HttpManage* entry, BankInstaller::Outcome prepared)
{
    if (!m_downLoadList.contains(entry))
        return;
    BankInstaller::Outcome outcome = prepared;
    if (outcome == BankInstaller::Outcome::Installed) {
        // The open bank is not swapped under its connection; an account's
        // copy of it is opened again, and so made again from the new bank.
        const QString subjectFolder = entry->myPath + u'/';
        const bool open = m_bank && m_bank->isDatabaseOpened() &&
                          (m_bank->dataBasePath().startsWith(subjectFolder) ||
                           m_bank->copySourcePath().startsWith(subjectFolder));
        if (open)
            m_bank->closeDataBase();
        outcome = BankInstaller::commit(entry->myPath, entry->version, m_passphrase);
        if (open)
            m_bank->openDataBase();
    }
    if (outcome == BankInstaller::Outcome::Installed) {
        const QString title = entry->titleStr;
        remove(entry);
        emit installed(title);
    } else {
        qCWarning(lcDownload) << "loading error.shibai/失败" << entry->titleStr
                              << "bank not installed:" << int(outcome);
        entry->installing = false;
        entry->failed = true;
    }
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kDownLoadComplete));
}

void DownLoadModel::requestFailed(HttpRequest* request)
{
    HttpManage* entry = entryFor(request);
    if (!entry)
        return;
    if (std::shared_ptr<StreamingExtractor> streamer = std::move(entry->streamer)) {
        streamer->finish();
        QDir(streamer->targetFolder()).removeRecursively();
    }
    qCInfo(lcDownload) << "loading error.shibai/失败" << entry->titleStr << request->errorText();
    entry->failed = true;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kDownLoadComplete));
}
