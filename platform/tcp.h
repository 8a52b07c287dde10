#pragma once
// A blocking TCP client connection with bounded waits.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zqc::platform {

/// How long a connect may last, and each wait for incoming bytes or for room to
/// send (a peer that stops reading must not hold the caller forever).
struct TcpTimeouts {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds receive{30'000};
};

/// Starts the network layer where the system needs it (Winsock); a no-op on POSIX.
/// Safe to call more than once.
void StartNetwork();

/// One open connection; closed when destroyed. Not shared between threads.
class TcpConnection {
public:
    /// Connects to host (a dotted IPv4 address, or a name resolved to its first
    /// IPv4 address) on port. Returns null when the name cannot be resolved or
    /// the connection cannot be made within timeouts.connect.
    static std::unique_ptr<TcpConnection> Open(const std::string& host, std::uint16_t port,
                                               const TcpTimeouts& timeouts = {});

    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;
    ~TcpConnection();

    /// Sends all of data; false when the connection failed on the way or a send
    /// could make no progress within timeouts.receive.
    bool SendAll(std::string_view data);

    /// Receives up to capacity bytes into buffer. Returns the count received,
    /// 0 when the peer has closed the connection, or -1 on failure or when no
    /// byte came within timeouts.receive.
    std::ptrdiff_t Receive(char* buffer, std::size_t capacity);

private:
    TcpConnection(std::intptr_t socket, const TcpTimeouts& timeouts);
    std::intptr_t socket_;
    TcpTimeouts timeouts_;
};

}  // namespace zqc::platform
