#include "server/ServiceMessages.h"

#include <strings.h>
#include <unistd.h>

std::string ServiceRequest::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    }
    return {};
}

bool ServiceRequest::hasParam(const QString& name) const
{
    return query.hasQueryItem(name);
}

QString ServiceRequest::param(const QString& name) const
{
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

OpenFile::~OpenFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

ServiceReply ServiceReply::text(unsigned status, const QString& text)
{
    ServiceReply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = text.toStdString();
    return reply;
}

ServiceReply ServiceReply::json(const QByteArray& document)
{
    ServiceReply reply;
    reply.contentType = "application/json; charset=utf-8";
    reply.body = document.toStdString();
    return reply;
}
