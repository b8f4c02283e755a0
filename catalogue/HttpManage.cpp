#include "catalogue/HttpManage.h"

#include <QDir>

QUrl HttpManage::downloadUrl(const QString& link)
{
    QString text = link;
    text.replace(QStringLiteral("install_"), QStringLiteral("installnew_"));
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" ? url : QUrl();
}

bool HttpManage::prepare(const QString& link, const QString& folderName,
                         const QString& cachesFolder)
{
    this->link = link;
    this->folderName = folderName;
    myPath = QDir(cachesFolder).filePath(folderName);
    QDir().mkpath(myPath);
    downLinkURL = downloadUrl(link);
    if (downLinkURL.isEmpty())
        return false;
    request = std::make_unique<HttpRequest>(downLinkURL);
    request->setDownloadDestinationPath(QDir(myPath).filePath(QStringLiteral("MedicalDB.zip")));
    request->setAllowResumeForFileDownloads(true);
    return true;
}

void HttpManage::setInstallProgress(double fraction)
{
    installing = true;
    installProgress = fraction;
    emit installProgressed(fraction);
}
