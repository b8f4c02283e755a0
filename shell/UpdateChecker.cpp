#include "shell/UpdateChecker.h"

#include "platform/AlertView.h"
#include "shell/VersionText.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSettings>
#include <QUrl>

Q_LOGGING_CATEGORY(lcUpdate, "orvane.update")

namespace {

const QString kKnownVersion = QStringLiteral("update/knownVersion");

} // namespace

UpdateChecker::UpdateChecker(QString catalogueUrl, QString preferencesFile, QObject* parent)
    : QObject(parent), m_catalogueUrl(std::move(catalogueUrl)),
      m_preferencesFile(std::move(preferencesFile))
{
}

bool UpdateChecker::isNewer(const QString& a, const QString& b)
{
    return VersionText::isNewer(a, b);
}

QString UpdateChecker::knownVersion() const
{
    return QSettings(m_preferencesFile, QSettings::IniFormat)
        .value(kKnownVersion, QCoreApplication::applicationVersion())
        .toString();
}

void UpdateChecker::recordKnownVersion(const QString& version)
{
    QSettings(m_preferencesFile, QSettings::IniFormat).setValue(kKnownVersion, version);
}

void UpdateChecker::checkUpdate(Check check, QObject* context, ResultHandler updateMethod,
                                FailureHandler failed)
{
    // Each check keeps its own request until it ends: aborting the check at
    // launch for the one the user asked for left the second without an answer.
    auto* request = new HttpRequest(
        QUrl(m_catalogueUrl + QStringLiteral("/mobi/verProgram.php?type=iphone")), this);
    request->setTimeout(15000);
    connect(request, &HttpRequest::failed, request, &QObject::deleteLater);
    connect(request, &HttpRequest::finished, request, &QObject::deleteLater);
    QObject* receiver = context ? context : this;
    connect(request, &HttpRequest::failed, receiver, [failed](HttpRequest*) {
        if (failed)
            failed();
    });
    connect(request, &HttpRequest::finished, receiver,
            [this, check, updateMethod = std::move(updateMethod), failed](HttpRequest* request) {
                const QJsonObject reply = QJsonDocument::fromJson(request->responseData()).object();
                UpdateOffer offer{reply.value(QStringLiteral("version")).toString(),
                                  reply.value(QStringLiteral("downloadURL")).toString()};
                if (request->responseStatusCode() != 200 || offer.version.isEmpty()) {
                    if (failed)
                        failed(); // not a version answer
                    return;
                }
                if (offer.downloadURL.isEmpty() ||
                    !isNewer(offer.version, QCoreApplication::applicationVersion()))
                    offer.downloadURL.clear();
                else if (check == Check::Requested || isNewer(offer.version, knownVersion()))
                    showOffer(offer);
                if (updateMethod)
                    updateMethod(offer);
            });
    request->startAsynchronous();
}

void UpdateChecker::showOffer(const UpdateOffer& offer)
{
    qCInfo(lcUpdate) << "a newer build is offered:" << offer.version << "downloadURL"
                     << offer.downloadURL;
    auto* alert =
        new AlertView(QStringLiteral("发现新版本"),
                      QStringLiteral("Orvane %1 已经发布，是否前往下载？").arg(offer.version),
                      {QStringLiteral("以后再说"), QStringLiteral("下载")});
    const QUrl link(offer.downloadURL);
    alert->onClicked([link](int index) {
        if (index == 1)
            QDesktopServices::openUrl(link);
    });
    alert->show();
    emit updateOffered(offer.version, offer.downloadURL);
}
