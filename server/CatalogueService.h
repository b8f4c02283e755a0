#pragma once

#include "server/HttpServer.h"
#include "server/PublishedCatalogue.h"
#include "server/ServiceMessages.h"

#include <QString>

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
        // Each archive transfer goes no faster than this (a slow line in
        // demos and tests, a share of the uplink in service); no cap when not
        // positive.
        qint64 bytesPerSecond = -1;
    };

    CatalogueService(QString dataFolder, Options options);
    void install(HttpServer::Routes& routes);

    ServiceReply programVersion() const;
    ServiceReply catalogue(const ServiceRequest& request) const;
    ServiceReply archive(const ServiceRequest& request) const;

private:
    QString m_dataFolder;
    Options m_options;
    PublishedCatalogue m_catalogue;
};
