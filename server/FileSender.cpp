#include "server/FileSender.h"

#include <boost/asio/post.hpp>

#include <algorithm>

#include <sys/sendfile.h>

#include <cerrno>

namespace net = boost::asio;

namespace {

constexpr std::size_t kFileChunk = 1024 * 1024;
// A rate-capped body goes out in this many pieces a second.
constexpr std::chrono::milliseconds kThrottleTick{100};

} // namespace

void FileSender::send(Socket& socket, FileBody body, std::chrono::milliseconds stalledWrite,
                      Done done)
{
    std::make_shared<FileSender>(socket, std::move(body), stalledWrite, std::move(done))
        ->sendNext();
}

FileSender::FileSender(Socket& socket, FileBody body, std::chrono::milliseconds stalledWrite,
                       Done done)
    : m_socket(socket), m_body(std::move(body)), m_stalledWrite(stalledWrite),
      m_done(std::move(done)), m_throttle(socket.get_executor()), m_stall(socket.get_executor())
{
}

void FileSender::sendNext()
{
    if (m_sent == m_body.length) {
        finish(Outcome::Sent);
        return;
    }
    std::size_t chunk = std::size_t(std::min<quint64>(kFileChunk, m_body.length - m_sent));
    if (m_body.bytesPerSecond <= 0) {
        transmit(chunk);
        return;
    }
    chunk =
        std::min<std::size_t>(chunk, std::size_t(std::max<qint64>(m_body.bytesPerSecond / 10, 1)));
    m_throttle.expires_after(kThrottleTick);
    m_throttle.async_wait([self = shared_from_this(), chunk](boost::system::error_code error) {
        if (error)
            self->finish(Outcome::Broken);
        else
            self->transmit(chunk);
    });
}

// The kernel copies from the open file to the socket; when the socket is
// full, this waits until it can take more, for no longer than the
// stalled-write limit.
void FileSender::transmit(std::size_t chunk)
{
    boost::system::error_code error;
    m_socket.non_blocking(true, error);
    off_t offset = off_t(m_body.offset + m_sent);
    const ssize_t sent =
        error ? -1
              : ::sendfile(m_socket.native_handle(), m_body.file->descriptor(), &offset, chunk);
    if (sent > 0) {
        m_sent += quint64(sent);
        net::post(m_socket.get_executor(), [self = shared_from_this()] { self->sendNext(); });
        return;
    }
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        m_stall.expires_after(m_stalledWrite);
        m_stall.async_wait([self = shared_from_this()](boost::system::error_code error) {
            if (error)
                return;
            self->m_stalled = true; // the reader stopped reading
            boost::system::error_code ignored;
            self->m_socket.cancel(ignored);
        });
        m_socket.async_wait(Socket::wait_write, [self = shared_from_this(),
                                                 chunk](boost::system::error_code error) {
            self->m_stall.cancel();
            if (!error && !self->m_stalled)
                self->transmit(chunk);
            else
                self->finish(self->m_stalled ? Outcome::Stalled : Outcome::Broken);
        });
        return;
    }
    // A broken connection, or the file shrank below its announced length.
    finish(Outcome::Broken);
}

void FileSender::finish(Outcome outcome)
{
    m_body = {};
    Done done = std::move(m_done);
    done(outcome);
}
