/*
 * Wraps one blocking IPv4 socket to a loopback port, optionally bound first to a given 127.x
 * address. Any setup failure closes it and leaves m_socket at -1, which every later call treats as
 * closed. send loops until every byte is written. readUntilClosed and closedWithin poll against
 * one deadline, so the whole call is bounded, not each wait.
 */
#include "tests/support/RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

RawConnection::RawConnection(int port, const char* sourceAddress)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket >= 0 && sourceAddress) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        // A source address that does not parse or cannot be bound leaves the connection closed; it
        // never falls back to a default source.
        if (::inet_pton(AF_INET, sourceAddress, &source.sin_addr) != 1 ||
            ::bind(m_socket, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            ::close(m_socket);
            m_socket = -1;
            return;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is cast to 16 bits, so values above 65535 wrap.
    address.sin_port = htons(static_cast<unsigned short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_socket >= 0 &&
        ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

RawConnection::~RawConnection()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

bool RawConnection::send(const std::string& bytes)
{
    std::size_t sent = 0;
    while (m_socket >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL makes a peer that has gone away an error return instead of SIGPIPE. A short
        // write resumes at the first unsent byte.
        const ssize_t n = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    // An empty string on an open socket counts as sent.
    return m_socket >= 0;
}

std::string RawConnection::readUntilClosed(std::chrono::milliseconds timeout)
{
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[65536];
    while (m_socket >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The time left is worked out again each round, so all the waits together stay within
        // timeout.
        if (left.count() <= 0)
            break;
        pollfd wait{m_socket, POLLIN, 0};
        if (::poll(&wait, 1, int(left.count())) <= 0)
            break;
        const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative value an error; both end the read and keep what
        // had arrived.
        if (n <= 0)
            break;
        received.append(buffer, std::size_t(n));
    }
    return received;
}

bool RawConnection::closedWithin(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    while (m_socket >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wait{m_socket, POLLIN, 0};
        if (::poll(&wait, 1, int(left.count())) <= 0)
            return false;
        // Data that arrives is read and dropped; only end of stream or an error counts as closed.
        if (::recv(m_socket, buffer, sizeof buffer, 0) <= 0)
            return true;
    }
    // A socket that never opened counts as closed.
    return true;
}
