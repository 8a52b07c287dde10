#pragma once
// A blocking TCP client connection with bounded waits.

#include <algorithm>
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
    /// How long a whole answer may take from the moment the request is sent,
    /// so that a server that trickles its bytes cannot hold the caller either.
    std::chrono::milliseconds answer{60'000};

    /// The time by which an answer whose request goes out now must be whole.
    std::chrono::steady_clock::time_point AnswerDeadline() const {
        return std::chrono::steady_clock::now() + std::max(answer, std::chrono::milliseconds{0});
    }
};

/// Starts the network layer where the system needs it (Winsock); a no-op on POSIX.
/// Safe to call more than once.
void StartNetwork();

/// One open connection; closed when destroyed. Not shared between threads.
class TcpConnection {
public:
    /// Connects to host (an IPv4 or IPv6 address without brackets, or a name)
    /// on port, trying the name's addresses, IPv6 and IPv4, in the resolver's
    /// order until one answers. Returns null when the name cannot be resolved or
    /// no connection can be made within timeouts.connect, for all the addresses
    /// together.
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

    /// How a bounded receive ended.
    enum class ReceiveEnd { Bytes, Closed, Failed, TimedOut };
    struct Received {
        ReceiveEnd end = ReceiveEnd::Failed;
        std::size_t count = 0;  ///< bytes placed in the buffer (Bytes only)
    };

    /// Receive, waiting no later than notAfter nor longer than timeouts.receive;
    /// TimedOut when no byte came by then.
    Received ReceiveBefore(char* buffer, std::size_t capacity, std::chrono::steady_clock::time_point notAfter);

private:
    TcpConnection(std::intptr_t socket, const TcpTimeouts& timeouts);
    std::intptr_t socket_;
    TcpTimeouts timeouts_;
};

}  // namespace zqc::platform
