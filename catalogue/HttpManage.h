#pragma once

#include "platform/HttpRequest.h"

#include <QString>
#include <QUrl>

#include <memory>

// One bank download: the request, the subject folder it installs into, the
// subject's display name and the catalogue version it was started for.
class HttpManage {
public:
    std::unique_ptr<HttpRequest> request;
    QString myPath;
    QString titleStr;
    QUrl downLinkURL;
    QString version;
    bool failed = false;

    // Prepares the subject folder and starts the download into
    // "<folder>/MedicalDB.zip", resuming a part left by a broken transfer.
    // False, with nothing started, for a link that is not http or https.
    bool downLoad(const QString& link, HttpRequestDelegate* delegate, HttpProgressListener* progress,
                  const QString& folderName, const QString& cachesFolder);

    // The link as requested: every "install_" becomes "installnew_", the text is
    // percent-escaped as UTF-8; nothing when it is not an http or https URL.
    static QUrl downloadUrl(const QString& link);
};
