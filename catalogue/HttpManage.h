#pragma once

#include "catalogue/StreamingExtractor.h"
#include "platform/core/HttpRequest.h"
#include "workspace/Digest.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

// One bank download: the request, the subject folder it installs into, the
// subject's display name and the catalogue version it was started for.
// Rows that show an entry watch it through a QPointer: it goes away when its
// download has been handled.
class HttpManage : public QObject {
    Q_OBJECT

public:
    explicit HttpManage(QObject* parent = nullptr) : QObject(parent) {}

    std::unique_ptr<HttpRequest> request;
    QString link;       // the catalogue's link, as given; a retry starts from it
    QString folderName; // the subject folder's name under the caches folder
    QString myPath;
    QString titleStr;
    QUrl downLinkURL;
    QString version;
    QString sha256; // the archive's expected digest; empty when the catalogue gives none
    // The body hashed as it arrives, and how many bytes went in: it is the
    // archive's digest when that is the whole file (not so for a resume).
    std::shared_ptr<Sha256Digest> arrivingDigest;
    std::shared_ptr<qint64> arrivingBytes;
    bool failed = false;
    // Set once the archive is in and being unpacked; the fraction unpacked.
    bool installing = false;
    double installProgress = 0;
    // Unpacks the archive while it downloads (a fresh transfer of an archive
    // the catalogue lists without a digest only).
    std::shared_ptr<StreamingExtractor> streamer;

    // Prepares the subject folder and the request that downloads into
    // "<folder>/MedicalDB.zip", resuming a part left by a broken transfer;
    // the caller connects to it and starts it. False, with nothing made,
    // for a link that is not http or https.
    bool prepare(const QString& link, const QString& folderName, const QString& cachesFolder);

    // The link as requested: every "install_" becomes "installnew_", the text is
    // percent-escaped as UTF-8; nothing when it is not an http or https URL.
    static QUrl downloadUrl(const QString& link);

    void setInstallProgress(double fraction);

signals:
    void installProgressed(double fraction);
};
