#include "server/CatalogueService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

namespace {

const char kJson[] = "application/json; charset=utf-8";

} // namespace

CatalogueService::CatalogueService(QString dataFolder, Options options)
    : m_dataFolder(std::move(dataFolder)), m_options(std::move(options)), m_catalogue(m_dataFolder)
{
}

void CatalogueService::install(httplib::Server& server)
{
    server.Get(
        "/mobi/verProgram.php", [this](const httplib::Request&, httplib::Response& response) {
            QFile version(QDir(m_dataFolder).filePath(QStringLiteral("version.json")));
            QJsonObject reply{{QStringLiteral("version"), QStringLiteral(ORVANE_SERVICE_VERSION)}};
            if (version.open(QIODevice::ReadOnly)) {
                const QJsonObject published = QJsonDocument::fromJson(version.readAll()).object();
                if (!published.isEmpty())
                    reply = published;
            }
            response.set_content(QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString(),
                                 kJson);
        });

    server.Get("/mobi/verData.php",
               [this](const httplib::Request& request, httplib::Response& response) {
                   QString base = m_options.publicBaseUrl;
                   if (base.isEmpty())
                       base = QStringLiteral("http://") +
                              QString::fromStdString(request.get_header_value("Host"));
                   while (base.endsWith(u'/'))
                       base.chop(1);
                   const QByteArray document =
                       QJsonDocument(m_catalogue.document(base)).toJson(QJsonDocument::Compact);
                   response.set_content(document.toStdString(), kJson);
               });

    server.Get(R"(/banks/([^/]+))", [this](const httplib::Request& request,
                                           httplib::Response& response) {
        const QString path = m_catalogue.archivePath(QString::fromStdString(request.matches[1]));
        if (path.isEmpty()) {
            response.status = 404;
            response.set_content("not found", "text/plain; charset=utf-8");
            return;
        }
        const qint64 size = QFileInfo(path).size();
        // A range that starts past the end cannot be served (this httplib would
        // answer it with a broken 206).
        for (const auto& [first, last] : request.ranges) {
            if (first >= size || (first < 0 && last <= 0)) {
                response.status = 416;
                response.set_header("Content-Range", "bytes */" + std::to_string(size));
                return;
            }
        }
        const qint64 cutAfter = m_options.cutAfterBytes;
        const qint64 rate = m_options.bytesPerSecond;
        auto sent = std::make_shared<qint64>(0);
        // Streamed from the file; httplib answers range requests from it.
        response.set_content_provider(
            size_t(size), "application/zip",
            [path = QFile::encodeName(path).toStdString(), cutAfter, rate,
             sent](size_t offset, size_t length, httplib::DataSink& sink) {
                std::ifstream file(path, std::ios::binary);
                file.seekg(std::streamoff(offset));
                size_t chunk = std::min<size_t>(length, 1 << 16);
                if (rate > 0) { // about ten chunks a second
                    chunk = std::min<size_t>(chunk, size_t(std::max<qint64>(rate / 10, 1)));
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                std::vector<char> buffer(chunk);
                file.read(buffer.data(), std::streamsize(buffer.size()));
                size_t count = size_t(file.gcount());
                if (cutAfter >= 0) {
                    if (*sent >= cutAfter)
                        return false; // the test's broken transfer
                    count = std::min<size_t>(count, size_t(cutAfter - *sent));
                }
                *sent += qint64(count);
                return count > 0 && sink.write(buffer.data(), count);
            });
    });
}
