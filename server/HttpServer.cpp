#include "server/HttpServerImpl.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/error.hpp>

#include <algorithm>
#include <thread>

namespace beast = boost::beast;

namespace {

// Open files beside the connections' own: databases, logs, listening sockets.
constexpr std::size_t kSpareFiles = 64;

// What a connection turned away at once hears, written without a session.
const std::string& busyAtAccept()
{
    static const std::string message = [] {
        const std::string body = busyText().toStdString();
        return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
               "Content-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\nRetry-After: 5\r\n\r\n" +
               body;
    }();
    return message;
}

} // namespace

const QString& busyText()
{
    static const QString text = QStringLiteral("服务器繁忙，请稍后再试");
    return text;
}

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
                const net::ip::address peer = socket.remote_endpoint(ignored).address();
                ClientSlots::Slot slot;
                const bool fromFront = trustedProxy && peer == *trustedProxy;
                if (!fromFront)
                    slot = clientSlots.take(peer.to_string());
                if (connections.load() >= limits.maxConnections || (!fromFront && !slot.isHeld())) {
                    socket.non_blocking(true, ignored);
                    socket.write_some(net::buffer(busyAtAccept()), ignored);
                    socket.close(ignored);
                } else {
                    startHttpSession(std::move(socket), this, std::move(slot));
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

std::size_t HttpServer::filesNeeded(const Limits& limits)
{
    return 2 * limits.maxConnections + kSpareFiles;
}

std::size_t HttpServer::connectionsFitting(std::size_t openFiles)
{
    return openFiles > kSpareFiles ? (openFiles - kSpareFiles) / 2 : 0;
}

void HttpServer::route(std::string path, Work work, Handler handler, Gate gate)
{
    d->routes.push_back({std::move(path), false, work, std::move(handler), std::move(gate)});
}

void HttpServer::routePrefix(std::string prefix, Work work, Handler handler)
{
    d->routes.push_back({std::move(prefix), true, work, std::move(handler), {}});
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
