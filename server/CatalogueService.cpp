#include "server/CatalogueService.h"

#include "server/ByteRanges.h"
#include "server/ServiceLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <sys/stat.h>

namespace {

const QString kBanksPrefix = QStringLiteral("/banks/");

// Strong for the file as it is: a republished archive is a new file (new
// inode), and an archive rewritten in place changes its time or size.
std::string entityTagOf(const struct stat& info)
{
    const qint64 nanoseconds = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return QStringLiteral("\"%1-%2-%3\"")
        .arg(quint64(info.st_ino), 0, 16)
        .arg(quint64(info.st_size), 0, 16)
        .arg(nanoseconds, 0, 16)
        .toStdString();
}

std::string httpDate(qint64 secondsSinceEpoch)
{
    return QLocale::c()
        .toString(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC),
                  QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toStdString();
}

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
    const int descriptor = m_catalogue.openArchive(name);
    auto file = std::make_shared<const OpenFile>(descriptor);
    struct stat info {};
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
        return ServiceReply::text(404, QStringLiteral("not found"));

    const quint64 size = quint64(info.st_size);
    const std::string entityTag = entityTagOf(info);
    const std::string lastModified = httpDate(info.st_mtim.tv_sec);
    const RangeAnswer answer =
        answerRange(request.header("Range"), request.header("If-Range"), size, entityTag);
    ServiceReply reply;
    reply.headers = {
        {"ETag", entityTag}, {"Last-Modified", lastModified}, {"Accept-Ranges", "bytes"}};
    if (answer.kind == RangeAnswer::Kind::Unsatisfiable) {
        reply.status = 416;
        reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return reply;
    }
    reply.contentType = "application/zip";
    reply.file = FileBody{file, answer.first, answer.length, m_options.bytesPerSecond};
    if (answer.kind == RangeAnswer::Kind::Partial) {
        reply.status = 206;
        reply.headers.emplace_back("Content-Range",
                                   "bytes " + std::to_string(answer.first) + "-" +
                                       std::to_string(answer.first + answer.length - 1) + "/" +
                                       std::to_string(size));
    }
    return reply;
}
