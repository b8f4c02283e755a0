/*
 * Serves one accepted connection as a Session object, kept alive by the shared_ptr each pending
 * handler captures. readHeader arms the request deadline; onHeader checks header size, field count
 * and body length; onRequest resolves the client slot, route and gate. serve answers quick routes
 * inline and posts blocking ones to the worker pool. send, sendHeader and sendFile write the
 * reply, and afterReply either reads the next request or closes. Requests on one connection are
 * strictly sequential, because the next header is read only after the previous reply is written.
 * While it lives, a Session counts in the server's connections and holds its client slots.
 */
#include "server/FileSender.h"
#include "server/HttpServerImpl.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// Closes the connection by default; serve() clears closeAfter when only the work queue is full, so
// the client may retry on the same connection.
ServiceReply busy()
{
    ServiceReply reply = ServiceReply::text(503, busyText());
    reply.headers.emplace_back("Retry-After", "5");
    reply.closeAfter = true;
    return reply;
}

// One connection: reads requests one after another under a deadline each,
// answers them in order, and ends on any error, deadline or limit. What a
// request means is the translator's and the routes' business; how a file body
// goes out is the FileSender's. A connection refused, timed out or broken
// leaves one line in the log.
class Session : public std::enable_shared_from_this<Session> {
public:
    // A failed remote_endpoint leaves m_peer as a default endpoint, and log lines then show that
    // address.
    Session(tcp::socket socket, HttpServer::Impl* server, ClientSlots::Slot slot)
        : m_stream(std::move(socket)), m_server(server), m_connectionSlot(std::move(slot)),
          m_hold(m_stream.get_executor())
    {
        ++m_server->connections;
        beast::error_code ignored;
        m_peer = m_stream.socket().remote_endpoint(ignored);
    }
    // The connection counts until the last handler holding the Session releases it, which can be
    // after close().
    ~Session() { --m_server->connections; }

    void start()
    {
        // Dispatched on the stream's executor, the strand made at accept, so every step of the
        // session runs on that strand.
        net::dispatch(m_stream.get_executor(), [self = shared_from_this()] { self->readHeader(); });
    }

private:
    const HttpServer::Limits& limits() const { return m_server->limits; }
    std::string peer() const { return m_peer.address().to_string(); }

    void readHeader()
    {
        // A Beast parser reads one message, so each request gets a fresh one. m_buffer is kept,
        // because it may already hold bytes of the next pipelined request.
        m_parser.emplace();
        m_parser->header_limit(std::uint32_t(limits().maxHeaderBytes));
        // A provisional limit: the largest body any route takes, tightened in onHeader once the
        // route is known.
        m_parser->body_limit(m_server->largestBody);
        // One deadline covers the header and the body. It also ends a kept-alive connection that
        // stays idle this long between requests.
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
        // A Content-Length beyond the limit is refused while the header is read.
        if (error == http::error::body_limit) {
            refuse(413, "request body too large");
            return;
        }
        if (error) {
            endReading(error);
            return;
        }
        const auto& fields = m_parser->get();
        // The parser limits header bytes but not field count, so the fields are counted after
        // parsing.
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
        // Each route takes the body it needs and no more.
        const std::size_t bodyLimit = bodyLimitOf(fields);
        // A length between this route's limit and largestBody passes the header read and is
        // refused here. A chunked body announces no length and is caught by the body limit while
        // it is read.
        if (const auto length = m_parser->content_length(); length && *length > bodyLimit) {
            refuse(413, "request body too large");
            return;
        }
        m_parser->body_limit(bodyLimit);
        // A request without a body is complete with its header.
        if (m_parser->is_done()) {
            onRequest();
            return;
        }
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             if (error == http::error::body_limit)
                                 self->refuse(413, "request body too large");
                             else if (error)
                                 self->endReading(error);
                             else
                                 self->onRequest();
                         });
    }

    // Only POST bodies differ per route. For a POST to "/upload?x=1", the route for "/upload" is
    // looked up. If it takes 1 MiB, the limit is 1 MiB; an unknown path or a route with 0 gives
    // maxBodyBytes.
    std::size_t bodyLimitOf(const HttpTranslator::Request& message) const
    {
        if (message.method() != http::verb::post)
            return limits().maxBodyBytes;
        const std::string_view target(message.target().data(), message.target().size());
        const HttpServer::Route* route =
            m_server->routes.find(target.substr(0, target.find('?')), HttpServer::Method::Post);
        return route && route->maxBodyBytes > 0 ? route->maxBodyBytes : limits().maxBodyBytes;
    }

    void onRequest()
    {
        const HttpTranslator::Request& message = m_parser->get();
        // Taken from the request's version and Connection header. send() can only clear it later.
        m_keepAlive = message.keep_alive();
        m_head = message.method() == http::verb::head;
        beast::error_code ignored;
        ServiceRequest request = m_server->translator.request(
            message, m_peer, m_stream.socket().local_endpoint(ignored));
        ++m_requests;
        // A front's connection holds no connection slot, so each request takes one for its client.
        // afterReply releases it once the reply is written.
        if (m_server->translator.isTrustedFront(m_peer.address())) {
            // The front's connections carry many clients: each request
            // counts against its own client while it is served.
            m_requestSlot = m_server->clientSlots.take(request.remoteAddress);
            if (!m_requestSlot.isHeld()) {
                refuseRequest(request, "the client holds its share of the connections", busy());
                return;
            }
        }
        // Checked before the method, so an unknown path gets 404 whatever its method.
        if (!m_server->routes.knows(request.path)) {
            send(ServiceReply::text(404, QStringLiteral("not found")));
            return;
        }
        // HEAD looks up the GET route. Any method other than GET, HEAD or POST gets no route and
        // so a 405 that lists what the path takes.
        const bool get = message.method() == http::verb::get || m_head;
        const HttpServer::Route* route =
            get || message.method() == http::verb::post
                ? m_server->routes.find(request.path,
                                        get ? HttpServer::Method::Get : HttpServer::Method::Post)
                : nullptr;
        if (!route) {
            ServiceReply reply = ServiceReply::text(405, QStringLiteral("method not allowed"));
            reply.headers.emplace_back("Allow", m_server->routes.allowedMethods(request.path));
            send(std::move(reply));
            return;
        }
        HttpServer::Admission admission;
        // The gate runs here on the I/O thread; a route without one admits at once with no delay.
        if (route->gate)
            admission = route->gate(request);
        if (admission.refusal) {
            refuseRequest(request, "turned away by its route", std::move(*admission.refusal));
            return;
        }
        if (admission.delay.count() > 0) {
            // No read or write is pending during the hold, so the request deadline does not apply
            // to it. The route pointer stays valid because the server's routes never change.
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

    void serve(const HttpServer::Route& route, ServiceRequest request)
    {
        if (route.work == HttpServer::Work::Quick) {
            // A quick handler runs inline on the connection's strand and blocks that I/O thread
            // while it runs.
            send(route.handler(request));
            return;
        }
        // fetch_add reserves a place atomically, and an overflow undoes it. With the limit at
        // 4096, a request that finds 4096 already counted is refused.
        if (m_server->queuedWork.fetch_add(1) >= limits().maxQueuedBlockingWork) {
            --m_server->queuedWork;
            ServiceReply reply = busy();
            reply.closeAfter = false;
            refuseRequest(request, "the queue of blocking work is full", std::move(reply));
            return;
        }
        net::post(m_server->workers, [self = shared_from_this(), handler = route.handler,
                                      request = std::move(request)] {
            // The count drops when the handler returns, so queuedWork counts both queued and
            // running work. The reply is posted back to the stream's executor, so send() runs on
            // the connection's strand.
            auto reply = std::make_shared<ServiceReply>(handler(request));
            --self->m_server->queuedWork;
            net::post(self->m_stream.get_executor(),
                      [self, reply] { self->send(std::move(*reply)); });
        });
    }

    // A request the server will not serve: the line names its path and
    // client, never its query (a sign-in's digest travels there).
    void refuseRequest(const ServiceRequest& request, const char* why, ServiceReply reply)
    {
        // The log budget caps refusal lines; the reply is sent whether or not the line is logged.
        if (m_server->logBudget.admit())
            qCInfo(lcService, "request for %s from %s refused with %u: %s", request.path.c_str(),
                   request.remoteAddress.c_str(), reply.status, why);
        send(std::move(reply));
    }

    // A request the server cannot read as one: answered, then the end.
    void refuse(unsigned status, const char* why)
    {
        // Names the connection's address, not a front's client, because no request was read as
        // one.
        if (m_server->logBudget.admit())
            qCInfo(lcService, "connection from %s refused with %u: %s", peer().c_str(), status,
                   why);
        ServiceReply reply = ServiceReply::text(status, QString::fromLatin1(why));
        reply.closeAfter = true;
        send(std::move(reply));
    }

    void send(ServiceReply reply)
    {
        // Once the connection is to close, no later reply reopens it.
        m_keepAlive = m_keepAlive && !reply.closeAfter;
        // HEAD and file replies go out header first; the rest are written whole with their body.
        if (m_head || reply.file) {
            sendHeader(std::move(reply));
            return;
        }
        auto response = std::make_shared<HttpTranslator::Response>(
            HttpTranslator::response(std::move(reply), m_keepAlive));
        // Arms the stream's timer for this write; an expiry completes the write with
        // beast::error::timeout, which afterReply treats as a timed-out reply.
        m_stream.expires_after(limits().stalledWrite);
        http::async_write(m_stream, *response,
                          [self = shared_from_this(), response](
                              beast::error_code error, std::size_t) { self->afterReply(error); });
    }

    // The header GET would send, Content-Length included; the body follows
    // from the file for GET, and never for HEAD.
    void sendHeader(ServiceReply reply)
    {
        auto header =
            std::make_shared<HttpTranslator::Header>(HttpTranslator::header(reply, m_keepAlive));
        // The serializer refers to the header, so both are captured in the handler to outlive the
        // write.
        auto serializer = std::make_shared<http::response_serializer<http::empty_body>>(*header);
        std::optional<FileBody> file;
        // For HEAD the file is dropped and never sent, while Content-Length still states its
        // length.
        if (!m_head)
            file = std::move(reply.file);
        m_stream.expires_after(limits().stalledWrite);
        http::async_write_header(m_stream, *serializer,
                                 [self = shared_from_this(), header, serializer,
                                  file = std::move(file)](beast::error_code error, std::size_t) {
                                     if (error || !file)
                                         self->afterReply(error);
                                     else
                                         self->sendFile(*file);
                                 });
    }

    void sendFile(FileBody file)
    {
        // The file goes straight to the raw socket; FileSender applies stalledWrite itself and
        // reports Sent, Stalled or a failure.
        FileSender::send(m_stream.socket(), std::move(file), limits().stalledWrite,
                         [self = shared_from_this()](FileSender::Outcome outcome) {
                             if (outcome == FileSender::Outcome::Sent)
                                 self->afterReply({});
                             else if (outcome == FileSender::Outcome::Stalled)
                                 self->endTimedOut("sending a file");
                             else
                                 self->endBroken("the file transfer failed");
                         });
    }

    void afterReply(beast::error_code error)
    {
        // The front's client slot is released as soon as its reply has ended, before the next
        // request is read.
        m_requestSlot = {};
        if (error == beast::error::timeout)
            endTimedOut("sending a reply");
        else if (error)
            endBroken(error.message());
        else if (!m_keepAlive)
            close();
        else
            readHeader();
    }

    // A client that closes between requests ends its connection as it
    // should, and one that stays silent after its requests were answered is
    // an idle kept-alive connection: neither is worth a line.
    void endReading(beast::error_code error)
    {
        // True when no byte of a new request has been parsed or buffered. A client that connects
        // and stays silent has m_requests at 0, so its timeout is still logged.
        const bool betweenRequests = !m_parser->got_some() && m_buffer.size() == 0;
        // End of stream and idle timeouts close quietly; any other error is logged as broken.
        if (error == beast::error::timeout && !(betweenRequests && m_requests > 0))
            endTimedOut("reading a request");
        else if (error != beast::error::timeout && error != http::error::end_of_stream)
            endBroken(error.message());
        else
            close();
    }

    void endTimedOut(const char* doing)
    {
        if (m_server->logBudget.admit())
            qCInfo(lcService, "connection from %s timed out %s", peer().c_str(), doing);
        close();
    }

    void endBroken(const std::string& why)
    {
        if (m_server->logBudget.admit())
            qCInfo(lcService, "connection from %s broken: %s", peer().c_str(), why.c_str());
        close();
    }

    void close()
    {
        beast::error_code ignored;
        // The shutdown result is ignored because the peer may already be gone; closing the stream
        // also cancels its timer.
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        m_stream.close();
    }

    beast::tcp_stream m_stream;
    HttpServer::Impl* m_server;
    tcp::endpoint m_peer;
    ClientSlots::Slot m_connectionSlot; // none for a trusted front's connections
    ClientSlots::Slot m_requestSlot;    // the front's client, while its request is served
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    // Requests read on this connection; it only tells an idle kept-alive connection from a silent
    // one.
    std::size_t m_requests = 0;
    bool m_keepAlive = false;
    // Whether the current request is HEAD; reset for each request in onRequest.
    bool m_head = false;
    net::steady_timer m_hold; // a request the gate delays
};

} // namespace

void startHttpSession(tcp::socket socket, HttpServer::Impl* server, ClientSlots::Slot slot)
{
    // The shared_ptr made here is dropped once start() returns; the Session lives on in the
    // handler start() dispatches.
    std::make_shared<Session>(std::move(socket), server, std::move(slot))->start();
}
