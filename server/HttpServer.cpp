#include "server/HttpServer.h"

#include <QUrl>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t kFileChunk = 1024 * 1024;
constexpr std::chrono::milliseconds kThrottleTick{100};
const char kServerName[] = "orvane-server";

struct Route {
    std::string path;
    bool prefix = false;
    HttpServer::Work work = HttpServer::Work::Quick;
    HttpServer::Handler handler;
};

} // namespace

// Owns everything a connection uses; the pending handlers (and with them the
// sessions) go with the io_context, before the members declared above it.
struct HttpServer::Impl {
    explicit Impl(Limits limits)
        : limits(limits), ioc(std::max(1, limits.ioThreads)),
          workers(std::size_t(std::max(1, limits.workerThreads))), acceptor(ioc), signalSet(ioc)
    {
    }

    const Route* find(const std::string& path) const
    {
        for (const Route& route : routes) {
            if (route.prefix ? path.starts_with(route.path) : path == route.path)
                return &route;
        }
        return nullptr;
    }

    void accept();

    Limits limits;
    std::vector<Route> routes;
    std::optional<net::ip::address> trustedProxy;
    std::atomic<std::size_t> connections{0};
    std::atomic<std::size_t> queuedWork{0};
    net::io_context ioc;
    net::thread_pool workers;
    tcp::acceptor acceptor;
    net::signal_set signalSet;
};

namespace {

// One connection: reads requests one after another under a deadline each,
// answers them in order, and ends on any error, deadline or limit.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, HttpServer::Impl* server)
        : m_stream(std::move(socket)), m_server(server), m_throttle(m_stream.get_executor()),
          m_stall(m_stream.get_executor())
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
        }
        const tcp::endpoint local = m_stream.socket().local_endpoint(ignored);
        request.localAddress =
            local.address().is_v6()
                ? "[" + local.address().to_string() + "]:" + std::to_string(local.port())
                : local.address().to_string() + ":" + std::to_string(local.port());

        const Route* route = m_server->find(request.path);
        if (!route) {
            send(ServiceReply::text(404, QStringLiteral("not found")));
            return;
        }
        if (message.method() != http::verb::get) {
            ServiceReply reply = ServiceReply::text(405, QStringLiteral("method not allowed"));
            reply.headers.emplace_back("Allow", "GET");
            send(std::move(reply));
            return;
        }
        if (route->work == HttpServer::Work::Quick) {
            send(route->handler(request));
            return;
        }
        if (m_server->queuedWork.fetch_add(1) >= limits().maxQueuedBlockingWork) {
            --m_server->queuedWork;
            ServiceReply busy = ServiceReply::text(503, QStringLiteral("服务器繁忙，请稍后再试"));
            busy.headers.emplace_back("Retry-After", "5");
            send(std::move(busy));
            return;
        }
        net::post(m_server->workers, [self = shared_from_this(), handler = route->handler,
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

    void afterReply(beast::error_code error)
    {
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
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    bool m_keepAlive = false;
    FileBody m_file;
    quint64 m_fileSent = 0;
    net::steady_timer m_throttle;
    net::steady_timer m_stall;
};

} // namespace

void HttpServer::Impl::accept()
{
    acceptor.async_accept(
        net::make_strand(ioc), [this](beast::error_code error, tcp::socket socket) {
            if (!acceptor.is_open())
                return;
            if (!error) {
                beast::error_code ignored;
                // Replies go out at once: without this every later request on
                // a kept-alive connection waits for a delayed acknowledgement.
                socket.set_option(tcp::no_delay(true), ignored);
                if (connections.load() >= limits.maxConnections) {
                    static const char kBusy[] =
                        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                        "Connection: close\r\nRetry-After: 5\r\n\r\n";
                    socket.non_blocking(true, ignored);
                    socket.write_some(net::buffer(kBusy, sizeof kBusy - 1), ignored);
                    socket.close(ignored);
                } else {
                    std::make_shared<Session>(std::move(socket), this)->start();
                }
                accept();
                return;
            }
            // Out of descriptors, say: try again shortly rather than spin.
            auto retry = std::make_shared<net::steady_timer>(ioc, std::chrono::milliseconds(50));
            retry->async_wait([this, retry](beast::error_code) { accept(); });
        });
}

HttpServer::HttpServer(Limits limits) : d(std::make_unique<Impl>(limits)) {}

HttpServer::~HttpServer()
{
    stop();
}

HttpServer::Limits HttpServer::defaultLimits()
{
    Limits limits;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    limits.ioThreads = std::max(1, cores / 2);
    limits.workerThreads = std::max(1, cores - limits.ioThreads);
    return limits;
}

void HttpServer::route(std::string path, Work work, Handler handler)
{
    d->routes.push_back({std::move(path), false, work, std::move(handler)});
}

void HttpServer::routePrefix(std::string prefix, Work work, Handler handler)
{
    d->routes.push_back({std::move(prefix), true, work, std::move(handler)});
}

void HttpServer::trustForwardedAddressFrom(const std::string& proxyAddress)
{
    beast::error_code error;
    const net::ip::address address = net::ip::make_address(proxyAddress, error);
    if (!error)
        d->trustedProxy = address;
}

int HttpServer::listen(const std::string& host, int port)
{
    beast::error_code error;
    const net::ip::address address = net::ip::make_address(host, error);
    if (error)
        return -1;
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    d->acceptor.open(endpoint.protocol(), error);
    if (!error)
        d->acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error)
        d->acceptor.bind(endpoint, error);
    if (!error)
        d->acceptor.listen(net::socket_base::max_listen_connections, error);
    if (error) {
        d->acceptor.close(error);
        return -1;
    }
    return d->acceptor.local_endpoint().port();
}

void HttpServer::stopOnSignals(std::initializer_list<int> stopSignals)
{
    for (int signal : stopSignals)
        d->signalSet.add(signal);
    d->signalSet.async_wait([this](beast::error_code error, int) {
        if (!error)
            stop();
    });
}

void HttpServer::run()
{
    d->accept();
    std::vector<std::thread> threads;
    for (int i = 1; i < d->limits.ioThreads; ++i)
        threads.emplace_back([this] { d->ioc.run(); });
    d->ioc.run();
    for (std::thread& thread : threads)
        thread.join();
    d->workers.join();
}

void HttpServer::stop()
{
    net::post(d->ioc, [impl = d.get()] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        impl->signalSet.cancel(ignored);
        impl->ioc.stop();
    });
}
