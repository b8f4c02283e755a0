#pragma once

#include <chrono>
#include <string>

// A plain TCP connection to 127.0.0.1 for tests that speak HTTP by hand:
// slow senders, oversized headers, cut transfers.
class RawConnection {
public:
    // From sourceAddress when given: any 127.x.y.z is a client address of its own.
    explicit RawConnection(int port, const char* sourceAddress = nullptr);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool isOpen() const { return m_socket >= 0; }
    bool send(const std::string& bytes);
    // Everything until the peer closes or the time is up.
    std::string readUntilClosed(std::chrono::milliseconds timeout);
    // Whether the peer closed the connection within the time.
    bool closedWithin(std::chrono::milliseconds timeout);

private:
    int m_socket = -1;
};
