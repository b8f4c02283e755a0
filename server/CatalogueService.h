#pragma once

#include "server/PublishedCatalogue.h"

#include <QString>

namespace httplib {
class Server;
}

// "/mobi/verProgram.php": {"version": …[, "downloadURL": …]} from
// "version.json" in the data folder (or this service's own version);
// "/mobi/verData.php": the catalogue document of what is published;
// "/banks/<file>": the archives, with range requests. Nothing outside the
// data folder is ever served.
class CatalogueService {
public:
    struct Options {
        QString publicBaseUrl;      // links point here when set, else at the request's host
        qint64 cutAfterBytes = -1;  // tests: end every archive transfer after this many bytes
        qint64 bytesPerSecond = -1; // tests and demos: send archives no faster than this
    };

    CatalogueService(QString dataFolder, Options options);
    void install(httplib::Server& server);

private:
    QString m_dataFolder;
    Options m_options;
    PublishedCatalogue m_catalogue;
};
