#pragma once

// Between Beast's messages and the service's own records: route handlers
// never see Beast, and the session never fills a header field by hand.
// Nothing outside server/ includes it.
#include "server/ServiceMessages.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <optional>

class HttpTranslator {
public:
    using Address = boost::asio::ip::address;
    using Endpoint = boost::asio::ip::tcp::endpoint;
    using Request = boost::beast::http::request<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;
    using Header = boost::beast::http::response<boost::beast::http::empty_body>;

    explicit HttpTranslator(std::optional<Address> trustedFront)
        : m_trustedFront(std::move(trustedFront))
    {
    }

    bool isTrustedFront(const Address& peer) const
    {
        return m_trustedFront && peer == *m_trustedFront;
    }

    // The request as a handler sees it. Its client is the connection's peer,
    // or, on a trusted front's connection, the address the front names in
    // "X-Real-IP" when that is one.
    ServiceRequest request(const Request& message, const Endpoint& peer,
                           const Endpoint& local) const;

    // The reply with its body; keepAlive says whether the connection goes on.
    static Response response(ServiceReply reply, bool keepAlive);
    // The header alone, with the length of the body the reply has (in memory
    // or in a file): a HEAD answer, or the start of a file sent apart.
    static Header header(const ServiceReply& reply, bool keepAlive);

private:
    std::optional<Address> m_trustedFront;
};
