#pragma once

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One request as a route handler sees it.
struct ServiceRequest {
    ServiceRequest() = default;
    ServiceRequest(const ServiceRequest&) = default;
    ServiceRequest& operator=(const ServiceRequest&) = default;
    // QUrlQuery moves by assignment only; its copy constructor shares the
    // parsed query. A request moved to a worker thread takes its query whole
    // and shares nothing with the one the I/O thread drops.
    ServiceRequest(ServiceRequest&& other) noexcept { *this = std::move(other); }
    ServiceRequest& operator=(ServiceRequest&&) noexcept = default;
    ~ServiceRequest() = default;

    std::string method;
    std::string path; // the target up to "?", as sent
    QUrlQuery query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;          // a POST's, within its route's limit
    std::string remoteAddress; // the client's IP address (as a trusted front names it)
    std::string localAddress;  // "host:port" the connection came in on

    // The first header of that name (any letter case); empty when absent.
    std::string header(std::string_view name) const;
    bool hasParam(const QString& name) const;
    // Fully decoded; the first when a name repeats.
    QString param(const QString& name) const;
};

// A file descriptor closed when the last owner lets it go.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : m_descriptor(descriptor) {}
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int descriptor() const { return m_descriptor; }

private:
    int m_descriptor;
};

// A body streamed from one open file, so that a file replaced while it is
// sent never mixes into the reply.
struct FileBody {
    std::shared_ptr<const OpenFile> file;
    quint64 offset = 0;
    quint64 length = 0;
    qint64 bytesPerSecond = -1; // a cap on this transfer's rate; none when not positive
};

struct ServiceReply {
    unsigned status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<FileBody> file; // when set, the body comes from here
    bool closeAfter = false;      // the connection ends with this reply

    static ServiceReply text(unsigned status, const QString& text);
    static ServiceReply json(const QByteArray& document);
};
