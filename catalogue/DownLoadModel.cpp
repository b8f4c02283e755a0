#include "catalogue/DownLoadModel.h"

#include "catalogue/BankInstaller.h"
#include "platform/AlertView.h"
#include "platform/NotificationCenter.h"
#include "workspace/AppFolders.h"
#include "workspace/Configuration.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDownload, "orvane.download")

DownLoadModel::DownLoadModel(QString cachesFolder, QByteArray passphrase)
    : m_cachesFolder(std::move(cachesFolder)), m_passphrase(std::move(passphrase))
{
}

DownLoadModel::~DownLoadModel()
{
    qDeleteAll(m_downLoadList);
}

DownLoadModel& DownLoadModel::shareModel()
{
    static DownLoadModel* model = new DownLoadModel(AppFolders::caches(), Configuration::bankPassphrase());
    return *model;
}

bool DownLoadModel::isDownloading(const QString& title) const
{
    return std::any_of(m_downLoadList.cbegin(), m_downLoadList.cend(),
                       [&](const HttpManage* entry) { return !entry->failed && entry->titleStr == title; });
}

void DownLoadModel::beginDownLoad(const QString& link, const QString& folderName, const QString& title,
                                  const QString& version)
{
    if (isDownloading(title)) {
        AlertView::showNotice(QStringLiteral("%1正在下载中").arg(title));
        return;
    }
    // A failed download of the same subject gives way to the new start.
    for (HttpManage* entry : QList<HttpManage*>(m_downLoadList)) {
        if (entry->failed && entry->titleStr == title)
            remove(entry);
    }
    auto* entry = new HttpManage;
    entry->titleStr = title;
    entry->version = version;
    if (!entry->prepare(link, folderName, m_cachesFolder)) {
        qCWarning(lcDownload) << "refused download link" << link;
        delete entry;
        return;
    }
    connect(entry->request.get(), &HttpRequest::finished, this, &DownLoadModel::requestFinished);
    connect(entry->request.get(), &HttpRequest::failed, this, &DownLoadModel::requestFailed);
    m_downLoadList.append(entry);
    entry->request->startAsynchronous();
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
    const BankInstaller::Outcome outcome = BankInstaller::install(entry->myPath, entry->version, m_passphrase);
    if (outcome != BankInstaller::Outcome::Installed)
        qCWarning(lcDownload) << "bank not installed:" << entry->titleStr << int(outcome);
    remove(entry);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kDownLoadComplete));
}

void DownLoadModel::requestFailed(HttpRequest* request)
{
    HttpManage* entry = entryFor(request);
    if (!entry)
        return;
    qCInfo(lcDownload) << "loding error.shibai/失败" << entry->titleStr << request->errorText();
    entry->failed = true;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kDownLoadComplete));
}
