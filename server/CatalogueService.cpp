#include "server/CatalogueService.h"

#include "server/FileReply.h"
#include "server/ServiceLog.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kBanksPrefix = QStringLiteral("/banks/");

} // namespace

CatalogueService::CatalogueService(QString dataFolder, Options options)
    : m_dataFolder(std::move(dataFolder)), m_options(std::move(options)), m_catalogue(m_dataFolder)
{
}

void CatalogueService::install(HttpServer::Routes& routes)
{
    routes.add("/mobi/verProgram.php", HttpServer::Work::Quick,
               [this](const ServiceRequest&) { return programVersion(); });
    routes.add("/mobi/verData.php", HttpServer::Work::Quick,
               [this](const ServiceRequest& request) { return catalogue(request); });
    routes.addPrefix(kBanksPrefix.toStdString(), HttpServer::Work::Quick,
                     [this](const ServiceRequest& request) { return archive(request); });
}

ServiceReply CatalogueService::programVersion() const
{
    QFile version(QDir(m_dataFolder).filePath(QStringLiteral("version.json")));
    QJsonObject reply{{QStringLiteral("version"), QStringLiteral(ORVANE_SERVICE_VERSION)}};
    if (version.open(QIODevice::ReadOnly)) {
        const QJsonObject published = QJsonDocument::fromJson(version.readAll()).object();
        if (PublishedCatalogue::isVersion(published.value(QStringLiteral("version")).toString()))
            reply = published;
        else
            qCWarning(lcService, "version.json names no version (digits and dots); ignored");
    }
    return ServiceReply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

ServiceReply CatalogueService::catalogue(const ServiceRequest& request) const
{
    QString base = m_options.publicBaseUrl;
    if (base.isEmpty())
        base = QStringLiteral("http://") + QString::fromStdString(request.localAddress);
    while (base.endsWith(u'/'))
        base.chop(1);
    return ServiceReply::json(
        QJsonDocument(m_catalogue.document(base)).toJson(QJsonDocument::Compact));
}

ServiceReply CatalogueService::archive(const ServiceRequest& request) const
{
    const QString name = QString::fromStdString(request.path).mid(kBanksPrefix.size());
    return FileReply::answer(std::make_shared<const OpenFile>(m_catalogue.openArchive(name)),
                             request, "application/zip", m_options.bytesPerSecond);
}
