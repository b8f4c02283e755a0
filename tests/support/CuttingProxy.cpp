#include "tests/support/CuttingProxy.h"

#include <QUrl>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <thread>

#include <strings.h>

namespace net = boost::asio;
using tcp = net::ip::tcp;
using boost::system::error_code;

namespace {

// The Content-Length of a response header; none when it names no length.
std::optional<qint64> contentLength(const std::string& header)
{
    static const std::string name = "\r\ncontent-length:";
    for (std::size_t at = header.find("\r\n"); at != std::string::npos;
         at = header.find("\r\n", at + 2)) {
        if (::strncasecmp(header.c_str() + at, name.c_str(), name.size()) == 0)
            return std::stoll(header.substr(at + name.size()));
    }
    return std::nullopt;
}

// One client's connection and the server connection made for it. Requests
// go up untouched; responses come down until a body passes the cut.
class Pipe : public std::enable_shared_from_this<Pipe> {
public:
    Pipe(tcp::socket client, net::io_context& ioc, qint64 cutAfter)
        : m_client(std::move(client)), m_server(ioc), m_cutAfter(cutAfter)
    {
    }

    void start(const tcp::endpoint& server)
    {
        m_server.async_connect(server, [self = shared_from_this()](error_code error) {
            if (error) {
                self->close();
                return;
            }
            self->forwardRequests();
            self->forwardResponses();
        });
    }

private:
    void forwardRequests()
    {
        m_client.async_read_some(
            net::buffer(m_up), [self = shared_from_this()](error_code error, std::size_t size) {
                if (error) {
                    error_code ignored;
                    self->m_server.shutdown(tcp::socket::shutdown_send, ignored);
                    return;
                }
                net::async_write(self->m_server, net::buffer(self->m_up, size),
                                 [self](error_code error, std::size_t) {
                                     if (error)
                                         self->close();
                                     else
                                         self->forwardRequests();
                                 });
            });
    }

    void forwardResponses()
    {
        m_server.async_read_some(
            net::buffer(m_down), [self = shared_from_this()](error_code error, std::size_t size) {
                if (error) {
                    self->close();
                    return;
                }
                auto passed = std::make_shared<std::string>();
                const bool cut = self->pass(std::string_view(self->m_down.data(), size), *passed);
                net::async_write(self->m_client, net::buffer(*passed),
                                 [self, passed, cut](error_code error, std::size_t) {
                                     if (error || cut)
                                         self->close();
                                     else
                                         self->forwardResponses();
                                 });
            });
    }

    // Appends to out what of these response bytes the client gets; true when
    // a body was cut and the connection is to end.
    bool pass(std::string_view bytes, std::string& out)
    {
        while (!bytes.empty()) {
            if (!m_bodyLeft) {
                m_header.append(bytes);
                bytes = {};
                const std::size_t end = m_header.find("\r\n\r\n");
                if (end == std::string::npos)
                    return false;
                out += m_header.substr(0, end + 4);
                bytes = std::string_view(m_leftOver = m_header.substr(end + 4));
                m_bodyLeft = contentLength(m_header.substr(0, end + 2)).value_or(0);
                m_allowed = std::min(*m_bodyLeft, m_cutAfter);
                m_header.clear();
            }
            const qint64 take = std::min<qint64>(m_allowed, qint64(bytes.size()));
            out.append(bytes.substr(0, std::size_t(take)));
            bytes.remove_prefix(std::size_t(take));
            m_allowed -= take;
            *m_bodyLeft -= take;
            if (*m_bodyLeft == 0)
                m_bodyLeft.reset();
            else if (m_allowed == 0)
                return true;
        }
        return false;
    }

    void close()
    {
        error_code ignored;
        m_client.shutdown(tcp::socket::shutdown_both, ignored);
        m_client.close(ignored);
        m_server.close(ignored);
    }

    tcp::socket m_client;
    tcp::socket m_server;
    const qint64 m_cutAfter;
    std::array<char, 16 * 1024> m_up{};
    std::array<char, 16 * 1024> m_down{};
    std::string m_header;   // of the response coming down, until it is whole
    std::string m_leftOver; // body bytes that came with the header
    std::optional<qint64> m_bodyLeft;
    qint64 m_allowed = 0; // of the body left, what still goes through
};

} // namespace

struct CuttingProxy::Impl {
    Impl(tcp::endpoint server, qint64 cutAfter)
        : server(std::move(server)), cutAfter(cutAfter), acceptor(ioc)
    {
    }

    void accept()
    {
        acceptor.async_accept([this](error_code error, tcp::socket client) {
            if (!acceptor.is_open())
                return;
            if (!error)
                std::make_shared<Pipe>(std::move(client), ioc, cutAfter)->start(server);
            accept();
        });
    }

    const tcp::endpoint server;
    const qint64 cutAfter;
    net::io_context ioc;
    tcp::acceptor acceptor;
    std::thread thread;
};

CuttingProxy::CuttingProxy(const QString& serverUrl, qint64 cutAfterBodyBytes)
{
    const QUrl url(serverUrl);
    error_code error;
    const net::ip::address host = net::ip::make_address(url.host().toStdString(), error);
    if (error || url.port() <= 0)
        return;
    d = std::make_unique<Impl>(tcp::endpoint(host, quint16(url.port())), cutAfterBodyBytes);
    const tcp::endpoint local(net::ip::address_v4::loopback(), 0);
    d->acceptor.open(local.protocol(), error);
    if (!error)
        d->acceptor.bind(local, error);
    if (!error)
        d->acceptor.listen(net::socket_base::max_listen_connections, error);
    if (error)
        return;
    d->accept();
    d->thread = std::thread([impl = d.get()] { impl->ioc.run(); });
    m_url = QStringLiteral("http://127.0.0.1:%1").arg(d->acceptor.local_endpoint().port());
}

CuttingProxy::~CuttingProxy()
{
    if (!d || !d->thread.joinable())
        return;
    net::post(d->ioc, [impl = d.get()] {
        error_code ignored;
        impl->acceptor.close(ignored);
        impl->ioc.stop();
    });
    d->thread.join();
}
