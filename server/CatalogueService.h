#pragma once

#include "server/PublishedCatalogue.h"
#include "server/ServiceMessages.h"

#include <QString>

class HttpServer;

// "/mobi/verProgram.php": {"version": …[, "downloadURL": …]} from
// "version.json" in the data folder (or this service's own version);
// "/mobi/verData.php": the catalogue document of what is published;
// "/banks/<file>": the archives, with single ranges, ETag, Last-Modified and
// If-Range. Nothing outside the banks folder is ever served.
class CatalogueService {
public:
    struct Options {
        // Links point here when set, else at the address the request came in
        // on (never at its Host header, which the client writes).
        QString publicBaseUrl;
        qint64 cutAfterBytes = -1;  // tests: end every archive transfer after this many bytes
        qint64 bytesPerSecond = -1; // tests and demos: send archives no faster than this
    };

    CatalogueService(QString dataFolder, Options options);
    void install(HttpServer& server);

    ServiceReply programVersion() const;
    ServiceReply catalogue(const ServiceRequest& request) const;
    ServiceReply archive(const ServiceRequest& request) const;

private:
    QString m_dataFolder;
    Options m_options;
    PublishedCatalogue m_catalogue;
};
