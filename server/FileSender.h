#pragma once

// Nothing outside server/ includes it.
#include "server/ServiceMessages.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <functional>
#include <memory>

// Sends a file body from its open file straight to the socket (sendfile), a
// piece at a time so that the other connections on the thread get their turn
// between pieces, and no faster than the body's rate when it names one. A
// reader that takes nothing for the stalled-write limit ends the transfer.
class FileSender : public std::enable_shared_from_this<FileSender> {
public:
    enum class Outcome { Sent, Stalled, Broken };
    using Done = std::function<void(Outcome)>;
    using Socket = boost::asio::ip::tcp::socket;

    // Done is called once, when the transfer ends; the socket lives until
    // then (done usually holds its owner).
    static void send(Socket& socket, FileBody body, std::chrono::milliseconds stalledWrite,
                     Done done);

    FileSender(Socket& socket, FileBody body, std::chrono::milliseconds stalledWrite, Done done);

private:
    void sendNext();
    void transmit(std::size_t chunk);
    void finish(Outcome outcome);

    Socket& m_socket;
    FileBody m_body;
    quint64 m_sent = 0;
    std::chrono::milliseconds m_stalledWrite;
    Done m_done;
    bool m_stalled = false;
    boost::asio::steady_timer m_throttle;
    boost::asio::steady_timer m_stall;
};
