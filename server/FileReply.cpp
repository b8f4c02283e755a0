#include "server/FileReply.h"

#include "server/ByteRanges.h"

#include <QDateTime>
#include <QLocale>

#include <sys/stat.h>

namespace {

// Strong for the file as it is: a republished file is a new file (new
// inode), and one rewritten in place changes its time or size.
std::string entityTagOf(const struct stat& info)
{
    const qint64 nanoseconds = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return QStringLiteral("\"%1-%2-%3\"")
        .arg(quint64(info.st_ino), 0, 16)
        .arg(quint64(info.st_size), 0, 16)
        .arg(nanoseconds, 0, 16)
        .toStdString();
}

std::string httpDate(qint64 secondsSinceEpoch)
{
    return QLocale::c()
        .toString(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC),
                  QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toStdString();
}

} // namespace

ServiceReply FileReply::answer(std::shared_ptr<const OpenFile> file, const ServiceRequest& request,
                               const std::string& contentType, qint64 bytesPerSecond)
{
    struct stat info {};
    if (!file || file->descriptor() < 0 || ::fstat(file->descriptor(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return ServiceReply::text(404, QStringLiteral("not found"));

    const quint64 size = quint64(info.st_size);
    const std::string entityTag = entityTagOf(info);
    const RangeAnswer answer =
        answerRange(request.header("Range"), request.header("If-Range"), size, entityTag);
    ServiceReply reply;
    reply.headers = {{"ETag", entityTag},
                     {"Last-Modified", httpDate(info.st_mtim.tv_sec)},
                     {"Accept-Ranges", "bytes"}};
    if (answer.kind == RangeAnswer::Kind::Unsatisfiable) {
        reply.status = 416;
        reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return reply;
    }
    reply.contentType = contentType;
    reply.file = FileBody{std::move(file), answer.first, answer.length, bytesPerSecond};
    if (answer.kind == RangeAnswer::Kind::Partial) {
        reply.status = 206;
        reply.headers.emplace_back("Content-Range",
                                   "bytes " + std::to_string(answer.first) + "-" +
                                       std::to_string(answer.first + answer.length - 1) + "/" +
                                       std::to_string(size));
    }
    return reply;
}
