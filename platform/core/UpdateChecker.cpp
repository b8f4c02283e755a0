#include "platform/core/UpdateChecker.h"

#include "platform/core/HttpRequest.h"
#include "platform/core/VersionText.h"

#include <QCoreApplication>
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

void UpdateChecker::checkUpdate(Check check, QObject* context, ResultHandler updateMethod)
{
    // Each check keeps its own request until it ends: aborting the check at
    // launch for the one the user asked for left the second without an answer.
    auto* request = new HttpRequest(
        QUrl(m_catalogueUrl + QStringLiteral("/mobi/verProgram.php?type=iphone")), this);
    request->setTimeout(15000);
    connect(request, &HttpRequest::failed, request, &QObject::deleteLater);
    connect(request, &HttpRequest::finished, request, &QObject::deleteLater);
    QObject* receiver = context ? context : this;
    const Failure unreachable{QStringLiteral("无法连接服务器，暂时不能检查更新，请稍后重试")};
    connect(request, &HttpRequest::failed, receiver, [updateMethod, unreachable](HttpRequest*) {
        if (updateMethod)
            updateMethod(unreachable);
    });
    connect(request, &HttpRequest::finished, receiver,
            [this, check, updateMethod, unreachable](HttpRequest* request) {
                if (!updateMethod)
                    return;
                const QJsonObject reply = QJsonDocument::fromJson(request->responseData()).object();
                UpdateOffer offer{reply.value(QStringLiteral("version")).toString(),
                                  reply.value(QStringLiteral("downloadURL")).toString()};
                if (request->responseStatusCode() != 200 || offer.version.isEmpty()) {
                    updateMethod(unreachable); // not a version answer
                    return;
                }
                if (offer.downloadURL.isEmpty() ||
                    !isNewer(offer.version, QCoreApplication::applicationVersion())) {
                    offer.downloadURL.clear();
                } else if (check == Check::Requested || isNewer(offer.version, knownVersion())) {
                    qCInfo(lcUpdate) << "a newer build is offered:" << offer.version;
                    offer.toOffer = true;
                }
                updateMethod(offer);
            });
    request->startAsynchronous();
}
