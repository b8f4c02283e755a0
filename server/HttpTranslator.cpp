/*
 * Converts between Beast messages and the service's request and reply types. request() splits the
 * target into path and query, copies the fields and body, and settles the client and local
 * addresses. response() and header() share fillHeader: the first carries the body with its
 * prepared length, the second is header-only, with a Content-Length for a body or file written
 * separately.
 */
#include "server/HttpTranslator.h"

#include <string_view>

namespace http = boost::beast::http;

namespace {

const char kServerName[] = "orvane-server";

template <class Body>
void fillHeader(http::response<Body>& response, const ServiceReply& reply, bool keepAlive)
{
    // insert rather than set keeps repeated reply headers, such as two Set-Cookie lines.
    // Keep-alive holds only if the caller allows it and the reply does not ask to close.
    response.result(reply.status);
    response.version(11);
    response.set(http::field::server, kServerName);
    if (!reply.contentType.empty())
        response.set(http::field::content_type, reply.contentType);
    for (const auto& [name, value] : reply.headers)
        response.insert(name, value);
    response.keep_alive(keepAlive && !reply.closeAfter);
}

} // namespace

ServiceRequest HttpTranslator::request(const Request& message, const Endpoint& peer,
                                       const Endpoint& local) const
{
    const std::string_view target(message.target().data(), message.target().size());
    const std::size_t question = target.find('?');
    ServiceRequest request;
    request.method = std::string(message.method_string());
    // "/a?b=1" gives path "/a" and query "b=1"; without '?', substr(0, npos) keeps the whole
    // target.
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos)
        request.query.setQuery(QString::fromUtf8(target.substr(question + 1)));
    for (const auto& field : message)
        request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    request.body = message.body();
    request.remoteAddress = peer.address().to_string();
    if (isTrustedFront(peer.address())) {
        boost::system::error_code invalid;
        // X-Real-IP counts only from the trusted front; when it does not parse as an address, the
        // front's own address stays.
        const Address client = boost::asio::ip::make_address(request.header("X-Real-IP"), invalid);
        if (!invalid)
            request.remoteAddress = client.to_string();
    }
    request.localAddress =
        local.address().is_v6()
            ? "[" + local.address().to_string() + "]:" + std::to_string(local.port())
            : local.address().to_string() + ":" + std::to_string(local.port());
    return request;
}

HttpTranslator::Response HttpTranslator::response(ServiceReply reply, bool keepAlive)
{
    Response response;
    fillHeader(response, reply, keepAlive);
    response.body() = std::move(reply.body);
    // prepare_payload sets Content-Length from the body moved in just above.
    response.prepare_payload();
    return response;
}

HttpTranslator::Header HttpTranslator::header(const ServiceReply& reply, bool keepAlive)
{
    Header header;
    fillHeader(header, reply, keepAlive);
    // A file's length takes precedence over the in-memory body when the reply carries a file.
    header.content_length(reply.file ? reply.file->length : reply.body.size());
    return header;
}
