/*
 * Accepts TCP connections and runs the server's threads. accept() loops on the acceptor's strand.
 * It turns a connection away with a ready-made 503 when the server-wide count or the client
 * address's slots are used up, and otherwise hands the socket to a session. Route lookups are also
 * defined here; they match exact or prefix paths in the order the routes were added. The order of
 * calls is listen() to open the acceptor, start() to arm the first accept and spawn the I/O
 * threads, then stop() or a stop signal. Both of those run shutdown() on the acceptor strand, so
 * that wait() can join the I/O threads and the worker pool.
 */
#include "server/HttpServerImpl.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/error.hpp>

#include <algorithm>
#include <cassert>
#include <thread>

#include <pthread.h>

#include <csignal>

namespace beast = boost::beast;

namespace {

// Open files beside the connections' own: databases, logs, listening sockets.
constexpr std::size_t kSpareFiles = 64;

// A prefix route "/files/" matches "/files/a.txt" and "/files/" itself; an exact route matches
// only an identical path. Callers pass the path with its query already cut off.
bool matches(const HttpServer::Route& route, std::string_view path)
{
    return route.prefix ? path.starts_with(route.path) : path == route.path;
}

// What a connection turned away at once hears, written without a session.
const std::string& busyAtAccept()
{
    // Built once, on first use, and reused for every refusal. Content-Length counts the UTF-8
    // bytes that toStdString produces, not the characters.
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
    // Each accepted socket gets a fresh strand from make_strand(ioc), so one session's handlers
    // never overlap even with several I/O threads. The completion handler itself runs on
    // acceptorStrand, so it cannot race shutdown() closing the acceptor.
    acceptor.async_accept(
        net::make_strand(ioc),
        net::bind_executor(acceptorStrand, [this](beast::error_code error, tcp::socket socket) {
            // Once shutdown() has closed the acceptor, the pending accept completes and the loop
            // ends here instead of re-arming on a closed acceptor.
            if (!acceptor.is_open())
                return;
            if (!error) {
                beast::error_code ignored;
                // Replies go out at once: without this every later request on
                // a kept-alive connection waits for a delayed acknowledgement.
                socket.set_option(tcp::no_delay(true), ignored);
                const net::ip::address peer = socket.remote_endpoint(ignored).address();
                ClientSlots::Slot slot;
                // A trusted front's connections take no per-address slot here; in the session,
                // each of their requests takes one for the client the front names.
                const bool fromFront = translator.isTrustedFront(peer);
                if (!fromFront)
                    slot = clientSlots.take(peer.to_string());
                const char* refusal = nullptr;
                // connections counts live Session objects, so a socket turned away here never adds
                // to it. The server-wide limit is tested first, so it is the reason logged when
                // both apply.
                if (connections.load() >= limits.maxConnections)
                    refusal = "the server holds all the connections it takes";
                else if (!fromFront && !slot.isHeld())
                    refusal = "the address holds its share of the connections";
                if (refusal) {
                    if (logBudget.admit())
                        qCInfo(lcService, "connection from %s refused: %s",
                               peer.to_string().c_str(), refusal);
                    // A non-blocking write_some sends the refusal once, without waiting, so a
                    // client that does not read cannot hold this handler; whatever does not fit
                    // the socket buffer is simply not sent.
                    socket.non_blocking(true, ignored);
                    socket.write_some(net::buffer(busyAtAccept()), ignored);
                    socket.close(ignored);
                } else {
                    startHttpSession(std::move(socket), this, std::move(slot));
                }
                // Re-armed after both a served and a refused connection, so accepting goes on.
                accept();
                return;
            }
            // Out of descriptors, say: try again shortly rather than spin.
            auto retry = std::make_shared<net::steady_timer>(ioc, std::chrono::milliseconds(50));
            retry->async_wait(
                net::bind_executor(acceptorStrand, [this, retry](beast::error_code) { accept(); }));
        }));
}

// Closing the acceptor ends the accept loop, and cancelling the signal set ends its wait. Stopping
// ioc makes every run() on the I/O threads return, leaving pending handlers unrun. The worker pool
// is not stopped here, so blocking work already posted still runs before wait() joins it.
void HttpServer::Impl::shutdown()
{
    beast::error_code ignored;
    acceptor.close(ignored);
    signalSet.cancel(ignored);
    ioc.stop();
}

namespace {

// An empty or malformed text gives nullopt instead of an error.
std::optional<net::ip::address> addressOf(const std::string& text)
{
    beast::error_code error;
    const net::ip::address address = net::ip::make_address(text, error);
    if (error)
        return std::nullopt;
    return address;
}

} // namespace

HttpServer::HttpServer(Limits limits, Routes routes, const std::string& trustedFront)
    : d(std::make_unique<Impl>(limits, std::move(routes), addressOf(trustedFront)))
{
}

HttpServer::~HttpServer()
{
    // Stops and joins, so destroying the server from a route handler trips the same assertion as
    // stop().
    stop();
}

HttpServer::Limits HttpServer::defaultLimits()
{
    Limits limits;
    // hardware_concurrency() returns 0 when unknown, which is taken as one core. 8 cores give 4
    // I/O threads and 4 workers; 1 core gives one of each.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    limits.ioThreads = std::max(1, cores / 2);
    limits.workerThreads = std::max(1, cores - limits.ioThreads);
    return limits;
}

std::size_t HttpServer::filesNeeded(const Limits& limits)
{
    // 1024 connections need 2 * 1024 + 64 = 2112 open files.
    return 2 * limits.maxConnections + kSpareFiles;
}

std::size_t HttpServer::connectionsFitting(std::size_t openFiles)
{
    // Inverse of filesNeeded, rounding down: 2112 and 2113 both give 1024; 64 or fewer give 0.
    return openFiles > kSpareFiles ? (openFiles - kSpareFiles) / 2 : 0;
}

void HttpServer::Routes::add(std::string path, Work work, Handler handler, Gate gate)
{
    // find() scans in insertion order, so an earlier route shadows a later one with the same path
    // and method.
    m_routes.push_back({std::move(path), false, work, std::move(handler), std::move(gate)});
}

void HttpServer::Routes::addPost(std::string path, Work work, std::size_t maxBodyBytes,
                                 Handler handler, Gate gate)
{
    // A maxBodyBytes of 0 means the route takes Limits::maxBodyBytes (see the session's
    // bodyLimitOf).
    m_routes.push_back({std::move(path), false, work, std::move(handler), std::move(gate),
                        Method::Post, maxBodyBytes});
}

void HttpServer::Routes::addPrefix(std::string prefix, Work work, Handler handler)
{
    // Prefix routes are GET routes and never have a gate.
    m_routes.push_back({std::move(prefix), true, work, std::move(handler), {}});
}

const HttpServer::Route* HttpServer::Routes::find(std::string_view path, Method method) const
{
    for (const Route& route : m_routes) {
        if (route.method == method && matches(route, path))
            return &route;
    }
    return nullptr;
}

bool HttpServer::Routes::knows(std::string_view path) const
{
    // Ignores the method, so a known path asked with the wrong method gets a 405 rather than a
    // 404.
    return std::any_of(m_routes.begin(), m_routes.end(),
                       [path](const Route& route) { return matches(route, path); });
}

std::string HttpServer::Routes::allowedMethods(std::string_view path) const
{
    const bool get = find(path, Method::Get) != nullptr;
    const bool post = find(path, Method::Post) != nullptr;
    if (get && post)
        return "GET, HEAD, POST";
    return post ? "POST" : "GET, HEAD";
}

std::size_t HttpServer::Routes::largestBody(std::size_t fallback) const
{
    // Becomes Impl::largestBody, the parser's body limit while a header is read, before the route
    // is known.
    std::size_t largest = fallback;
    for (const Route& route : m_routes)
        largest = std::max(largest, route.maxBodyBytes);
    return largest;
}

int HttpServer::listen(const std::string& host, int port)
{
    beast::error_code error;
    // Only a literal address is accepted; a host name is not resolved and gives -1.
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
        // The acceptor is left closed, so start() returns false; the close overwrites error, which
        // is no longer read.
        d->acceptor.close(error);
        return -1;
    }
    // For port 0 this reports the port the system chose.
    return d->acceptor.local_endpoint().port();
}

void HttpServer::stopOnSignals(std::initializer_list<int> stopSignals)
{
    for (int signal : stopSignals)
        d->signalSet.add(signal);
    // There is a single wait, so the first signal runs shutdown(). shutdown() also cancels this
    // set, which is why an error completion does nothing.
    d->signalSet.async_wait(
        net::bind_executor(d->acceptorStrand, [impl = d.get()](beast::error_code error, int) {
            if (!error)
                impl->shutdown();
        }));
}

bool HttpServer::start()
{
    // threadsMutex guards started and ioThreads: of two concurrent start() calls, only one starts
    // the server.
    const std::lock_guard lock(d->threadsMutex);
    if (d->started || !d->acceptor.is_open())
        return false;
    d->started = true;
    // Arms the first accept before any thread runs; its handler waits until ioc.run() begins.
    d->accept();
    for (int i = 0; i < std::max(1, d->limits.ioThreads); ++i)
        d->ioThreads.emplace_back([impl = d.get()] {
            // sendfile to a connection its reader has closed raises SIGPIPE in
            // the sending thread; the error it returns is all a session needs.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            // The mask is set before run(), so no handler ever runs in this thread with SIGPIPE
            // unblocked.
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            impl->ioc.run();
        });
    return true;
}

void HttpServer::wait()
{
    // Holding the mutex while joining makes a concurrent start() wait, then see started and return
    // false.
    const std::lock_guard lock(d->threadsMutex);
    for (std::thread& thread : d->ioThreads)
        thread.join();
    d->ioThreads.clear();
    // Waits for blocking work already posted. Replies it posts back go to a stopped io_context,
    // which no longer runs them.
    d->workers.join();
}

void HttpServer::stop()
{
    // A handler that stopped its own server would wait here for itself.
    assert(!d->ioc.get_executor().running_in_this_thread() &&
           !d->workers.get_executor().running_in_this_thread());
    // Posted to the strand so it cannot interleave with an accept handler. If the I/O threads
    // never ran or have already returned, the posted shutdown does not run, and wait() returns
    // once the worker pool drains.
    net::post(d->acceptorStrand, [impl = d.get()] { impl->shutdown(); });
    wait();
}
