#pragma once

#include "catalogue/HttpManage.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// The bank downloads of the process, oldest first. A finished download is
// installed in its subject folder and leaves the list; a failed one stays,
// marked failed, until the same subject is started again (which resumes its
// partial file). Every end of a download posts "DownLoadComplete".
class DownLoadModel : public QObject {
    Q_OBJECT

public:
    static constexpr char kDownLoadComplete[] = "DownLoadComplete";

    DownLoadModel(QString cachesFolder, QByteArray passphrase);
    ~DownLoadModel() override;

    // The process-wide list, on the application's caches folder.
    static DownLoadModel& shareModel();

    const QList<HttpManage*>& downLoadList() const { return m_downLoadList; }

    // Starts a download unless one with the same display name is running, in
    // which case the alert "%@正在下载中" says so. version is what the
    // installed bank is stamped with.
    void beginDownLoad(const QString& link, const QString& folderName, const QString& title,
                       const QString& version = {});
    bool isDownloading(const QString& title) const;

private:
    void requestFinished(HttpRequest* request);
    void requestFailed(HttpRequest* request);
    HttpManage* entryFor(HttpRequest* request) const;
    void remove(HttpManage* entry);

    QString m_cachesFolder;
    QByteArray m_passphrase;
    QList<HttpManage*> m_downLoadList;
};
