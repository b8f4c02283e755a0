#include "shell/UpdateChecker.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSettings>
#include <QVersionNumber>

Q_LOGGING_CATEGORY(lcUpdate, "orvane.update")

namespace {

const QString kKnownVersion = QStringLiteral("update/knownVersion");

} // namespace

UpdateChecker::UpdateChecker(QString catalogueUrl, QString preferencesFile, QObject* parent)
    : QObject(parent), m_catalogueUrl(std::move(catalogueUrl)), m_preferencesFile(std::move(preferencesFile))
{
}

bool UpdateChecker::isNewer(const QString& a, const QString& b)
{
    return QVersionNumber::compare(QVersionNumber::fromString(a), QVersionNumber::fromString(b)) > 0;
}

void UpdateChecker::checkUpdate()
{
    m_request = std::make_unique<HttpRequest>(QUrl(m_catalogueUrl + QStringLiteral("/mobi/verProgram.php?type=iphone")));
    connect(m_request.get(), &HttpRequest::finished, this, &UpdateChecker::requestFinished);
    m_request->setTimeout(15000);
    m_request->startAsynchronous();
}

void UpdateChecker::requestFinished(HttpRequest* request)
{
    if (request->responseStatusCode() != 200)
        return;
    const QJsonObject reply = QJsonDocument::fromJson(request->responseData()).object();
    const QString version = reply.value(QStringLiteral("version")).toString();
    const QString downloadURL = reply.value(QStringLiteral("downloadURL")).toString();
    if (version.isEmpty() || downloadURL.isEmpty())
        return;
    QSettings preferences(m_preferencesFile, QSettings::IniFormat);
    const QString known = preferences.value(kKnownVersion, QCoreApplication::applicationVersion()).toString();
    if (!isNewer(version, QCoreApplication::applicationVersion()) || !isNewer(version, known))
        return;
    qCInfo(lcUpdate) << "a newer build is offered:" << version << "downloadURL" << downloadURL;
    preferences.setValue(kKnownVersion, version);
    emit updateOffered(version, downloadURL);
}
