#pragma once

#include "server/ServiceMessages.h"

#include <memory>
#include <string>

// The reply to a GET of one open file: the whole file, or the single range
// the request's "Range" asks for (as ByteRanges decides, "If-Range"
// included), or 416; with ETag, Last-Modified and Accept-Ranges. The body
// streams from the open file itself (FileSender), so a file replaced by name
// meanwhile never mixes into it. 404 when the file is not a readable plain
// file.
class FileReply {
public:
    // bytesPerSecond caps the transfer when positive.
    static ServiceReply answer(std::shared_ptr<const OpenFile> file, const ServiceRequest& request,
                               const std::string& contentType, qint64 bytesPerSecond);
};
