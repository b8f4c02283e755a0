#include "server/HttpServerImpl.h"

#include <QUrl>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>

#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::size_t kFileChunk = 1024 * 1024;
constexpr std::chrono::milliseconds kThrottleTick{100};
const char kServerName[] = "orvane-server";

ServiceReply busy()
{
    ServiceReply reply = ServiceReply::text(503, busyText());
    reply.headers.emplace_back("Retry-After", "5");
    reply.closeAfter = true;
    return reply;
}

// One connection: reads requests one after another under a deadline each,
// answers them in order, and ends on any error, deadline or limit.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, HttpServer::Impl* server, ClientSlots::Slot slot)
        : m_stream(std::move(socket)), m_server(server), m_connectionSlot(std::move(slot)),
          m_throttle(m_stream.get_executor()), m_stall(m_stream.get_executor()),
          m_hold(m_stream.get_executor())
    {
        ++m_server->connections;
    }
    ~Session() { --m_server->connections; }

    void start()
    {
        net::dispatch(m_stream.get_executor(), [self = shared_from_this()] { self->readHeader(); });
    }

private:
    const HttpServer::Limits& limits() const { return m_server->limits; }

    void readHeader()
    {
        m_parser.emplace();
        m_parser->header_limit(std::uint32_t(limits().maxHeaderBytes));
        m_parser->body_limit(limits().maxBodyBytes);
        m_stream.expires_after(limits().requestDeadline);
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = shared_from_this()](beast::error_code error, std::size_t) {
                                    self->onHeader(error);
                                });
    }

    void onHeader(beast::error_code error)
    {
        if (error == http::error::header_limit) {
            refuse(431, "request header too large");
            return;
        }
        if (error) {
            close();
            return;
        }
        const auto& fields = m_parser->get();
        if (std::size_t(std::distance(fields.begin(), fields.end())) > limits().maxHeaderCount) {
            refuse(431, "too many header fields");
            return;
        }
        // HTTP/1.0 has no chunked bodies: a front that reads such a request
        // by its Content-Length would see a request smuggled in the "body".
        if (fields.version() < 11 && fields.count(http::field::transfer_encoding) > 0) {
            refuse(400, "transfer encoding in an HTTP/1.0 request");
            return;
        }
        if (m_parser->is_done()) {
            onRequest();
            return;
        }
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             if (error == http::error::body_limit)
                                 self->refuse(413, "request body too large");
                             else if (error)
                                 self->close();
                             else
                                 self->onRequest();
                         });
    }

    void onRequest()
    {
        const http::request<http::string_body>& message = m_parser->get();
        m_keepAlive = message.keep_alive();
        m_head = message.method() == http::verb::head;
        const std::string_view target(message.target().data(), message.target().size());
        const std::size_t question = target.find('?');
        ServiceRequest request;
        request.method = std::string(message.method_string());
        request.path = std::string(target.substr(0, question));
        if (question != std::string_view::npos)
            request.query.setQuery(QString::fromUtf8(target.substr(question + 1)));
        for (const auto& field : message)
            request.headers.emplace_back(std::string(field.name_string()),
                                         std::string(field.value()));
        beast::error_code ignored;
        const net::ip::address peer = m_stream.socket().remote_endpoint(ignored).address();
        request.remoteAddress = peer.to_string();
        if (m_server->trustedProxy && peer == *m_server->trustedProxy) {
            beast::error_code invalid;
            const net::ip::address client =
                net::ip::make_address(request.header("X-Real-IP"), invalid);
            if (!invalid)
                request.remoteAddress = client.to_string();
            // The front's connections carry many clients: each request
            // counts against its own client while it is served.
            m_requestSlot = m_server->clientSlots.take(request.remoteAddress);
            if (!m_requestSlot.isHeld()) {
                send(busy());
                return;
            }
        }
        const tcp::endpoint local = m_stream.socket().local_endpoint(ignored);
        request.localAddress =
            local.address().is_v6()
                ? "[" + local.address().to_string() + "]:" + std::to_string(local.port())
                : local.address().to_string() + ":" + std::to_string(local.port());

        const HttpRoute* route = m_server->find(request.path);
        if (!route) {
            send(ServiceReply::text(404, QStringLiteral("not found")));
            return;
        }
        if (message.method() != http::verb::get && !m_head) {
            ServiceReply reply = ServiceReply::text(405, QStringLiteral("method not allowed"));
            reply.headers.emplace_back("Allow", "GET, HEAD");
            send(std::move(reply));
            return;
        }
        HttpServer::Admission admission;
        if (route->gate)
            admission = route->gate(request);
        if (admission.refusal) {
            send(std::move(*admission.refusal));
            return;
        }
        if (admission.delay.count() > 0) {
            m_hold.expires_after(admission.delay);
            m_hold.async_wait([self = shared_from_this(), route,
                               request = std::move(request)](beast::error_code error) mutable {
                if (error)
                    self->close();
                else
                    self->serve(*route, std::move(request));
            });
            return;
        }
        serve(*route, std::move(request));
    }

    void serve(const HttpRoute& route, ServiceRequest request)
    {
        if (route.work == HttpServer::Work::Quick) {
            send(route.handler(request));
            return;
        }
        if (m_server->queuedWork.fetch_add(1) >= limits().maxQueuedBlockingWork) {
            --m_server->queuedWork;
            ServiceReply reply = busy();
            reply.closeAfter = false;
            send(std::move(reply));
            return;
        }
        net::post(m_server->workers, [self = shared_from_this(), handler = route.handler,
                                      request = std::move(request)] {
            auto reply = std::make_shared<ServiceReply>(handler(request));
            --self->m_server->queuedWork;
            net::post(self->m_stream.get_executor(),
                      [self, reply] { self->send(std::move(*reply)); });
        });
    }

    void refuse(unsigned status, const char* why)
    {
        ServiceReply reply = ServiceReply::text(status, QString::fromLatin1(why));
        reply.closeAfter = true;
        send(std::move(reply));
    }

    template <class Body> void fillHeader(http::response<Body>& response, ServiceReply& reply)
    {
        response.result(reply.status);
        response.version(11);
        response.set(http::field::server, kServerName);
        if (!reply.contentType.empty())
            response.set(http::field::content_type, reply.contentType);
        for (auto& [name, value] : reply.headers)
            response.insert(name, value);
        response.keep_alive(m_keepAlive && !reply.closeAfter);
    }

    void send(ServiceReply reply)
    {
        m_keepAlive = m_keepAlive && !reply.closeAfter;
        if (m_head) {
            sendHeaderOnly(std::move(reply));
            return;
        }
        if (reply.file) {
            sendFile(std::move(reply));
            return;
        }
        auto response = std::make_shared<http::response<http::string_body>>();
        fillHeader(*response, reply);
        response->body() = std::move(reply.body);
        response->prepare_payload();
        m_stream.expires_after(limits().stalledWrite);
        http::async_write(m_stream, *response,
                          [self = shared_from_this(), response](
                              beast::error_code error, std::size_t) { self->afterReply(error); });
    }

    // HEAD: the header GET would send, Content-Length included, and no body.
    void sendHeaderOnly(ServiceReply reply)
    {
        auto response = std::make_shared<http::response<http::empty_body>>();
        fillHeader(*response, reply);
        response->content_length(reply.file ? reply.file->length : reply.body.size());
        auto serializer = std::make_shared<http::response_serializer<http::empty_body>>(*response);
        m_stream.expires_after(limits().stalledWrite);
        http::async_write_header(
            m_stream, *serializer,
            [self = shared_from_this(), response,
             serializer](beast::error_code error, std::size_t) { self->afterReply(error); });
    }

    void afterReply(beast::error_code error)
    {
        m_requestSlot = {};
        if (error || !m_keepAlive)
            close();
        else
            readHeader();
    }

    void sendFile(ServiceReply reply)
    {
        m_file = std::move(*reply.file);
        m_fileSent = 0;
        auto response = std::make_shared<http::response<http::empty_body>>();
        fillHeader(*response, reply);
        response->content_length(m_file.length);
        auto serializer = std::make_shared<http::response_serializer<http::empty_body>>(*response);
        m_stream.expires_after(limits().stalledWrite);
        http::async_write_header(m_stream, *serializer,
                                 [self = shared_from_this(), response,
                                  serializer](beast::error_code error, std::size_t) {
                                     if (error)
                                         self->close();
                                     else
                                         self->sendFileChunk();
                                 });
    }

    // The next piece of the file body, within the test options' limits.
    void sendFileChunk()
    {
        if (m_fileSent == m_file.length) {
            m_file = {};
            afterReply({});
            return;
        }
        std::size_t chunk = std::size_t(std::min<quint64>(kFileChunk, m_file.length - m_fileSent));
        if (m_file.bytesPerSecond > 0)
            chunk = std::min<std::size_t>(
                chunk, std::size_t(std::max<qint64>(m_file.bytesPerSecond / 10, 1)));
        if (m_file.cutAfterBytes >= 0) {
            if (qint64(m_fileSent) >= m_file.cutAfterBytes) {
                close(); // the test's broken transfer
                return;
            }
            chunk = std::min<std::size_t>(chunk,
                                          std::size_t(m_file.cutAfterBytes - qint64(m_fileSent)));
        }
        if (m_file.bytesPerSecond > 0) {
            m_throttle.expires_after(kThrottleTick);
            m_throttle.async_wait([self = shared_from_this(), chunk](beast::error_code error) {
                if (error)
                    self->close();
                else
                    self->transmit(chunk);
            });
            return;
        }
        transmit(chunk);
    }

    // The kernel copies from the open file to the socket (sendfile); when the
    // socket is full, this waits until it can take more, for no longer than
    // the stalled-write limit.
    void transmit(std::size_t chunk)
    {
        tcp::socket& socket = m_stream.socket();
        beast::error_code error;
        socket.non_blocking(true, error);
        off_t offset = off_t(m_file.offset + m_fileSent);
        const ssize_t sent =
            error ? -1
                  : ::sendfile(socket.native_handle(), m_file.file->descriptor(), &offset, chunk);
        if (sent > 0) {
            m_fileSent += quint64(sent);
            // Others on this thread get their turn between pieces.
            net::post(m_stream.get_executor(),
                      [self = shared_from_this()] { self->sendFileChunk(); });
            return;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_stall.expires_after(limits().stalledWrite);
            m_stall.async_wait([self = shared_from_this()](beast::error_code error) {
                if (!error)
                    self->close(); // the reader stopped reading
            });
            socket.async_wait(tcp::socket::wait_write,
                              [self = shared_from_this(), chunk](beast::error_code error) {
                                  self->m_stall.cancel();
                                  if (error)
                                      self->close();
                                  else
                                      self->transmit(chunk);
                              });
            return;
        }
        close(); // a broken connection, or the file shrank below its announced length
    }

    void close()
    {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        m_stream.close();
    }

    beast::tcp_stream m_stream;
    HttpServer::Impl* m_server;
    ClientSlots::Slot m_connectionSlot; // none for a trusted front's connections
    ClientSlots::Slot m_requestSlot;    // the front's client, while its request is served
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    bool m_keepAlive = false;
    bool m_head = false;
    FileBody m_file;
    quint64 m_fileSent = 0;
    net::steady_timer m_throttle;
    net::steady_timer m_stall;
    net::steady_timer m_hold; // a request the gate delays
};

} // namespace

void startHttpSession(tcp::socket socket, HttpServer::Impl* server, ClientSlots::Slot slot)
{
    std::make_shared<Session>(std::move(socket), server, std::move(slot))->start();
}
