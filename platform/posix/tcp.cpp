// TCP client connections over BSD sockets.

#include "platform/tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

namespace zqc::platform {

namespace {

using Clock = std::chrono::steady_clock;

int Descriptor(std::intptr_t socket) { return static_cast<int>(socket); }

int PollTimeout(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
        return 0;
    }
    return left.count() > INT_MAX ? INT_MAX : static_cast<int>(left.count());
}

Clock::time_point DeadlineAfter(std::chrono::milliseconds limit) {
    // A negative limit would turn into poll's "wait for ever".
    return Clock::now() + (limit.count() > 0 ? limit : std::chrono::milliseconds{0});
}

/// Waits until fd is ready for events. True when ready (or in error, which the
/// next call reports), false when the deadline passed or poll failed.
bool WaitUntilReady(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, PollTimeout(deadline));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

/// Every address of host for a stream connection to port, IPv6 and IPv4, in
/// the order the resolver gives (which follows the system's preference). Null
/// when the name cannot be resolved.
std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> Resolve(const std::string& host, std::uint16_t port) {
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> none(nullptr, &::freeaddrinfo);
    if (host.empty() || host.find('\0') != std::string::npos) {
        return none;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // No AI_ADDRCONFIG: it hides ::1 and 127.0.0.1 on a machine whose only
    // addresses are the loopback ones; an unusable family fails its connect at once.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        return none;
    }
    return {found, &::freeaddrinfo};
}

bool SetBlocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) {
        return false;
    }
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, wanted) == 0;
}

/// Connects the non-blocking fd to target, waiting no later than deadline.
bool ConnectBefore(int fd, const addrinfo& target, Clock::time_point deadline) {
    if (::connect(fd, target.ai_addr, target.ai_addrlen) == 0) {
        return true;
    }
    if (errno != EINPROGRESS && errno != EINTR) {
        return false;
    }
    if (!WaitUntilReady(fd, POLLOUT, deadline)) {
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        return false;
    }
    return error == 0;
}

}  // namespace

void StartNetwork() {}

std::unique_ptr<TcpConnection> TcpConnection::Open(const std::string& host, std::uint16_t port,
                                                   const TcpTimeouts& timeouts) {
    const auto addresses = Resolve(host, port);
    if (!addresses) {
        return nullptr;
    }
    // One limit for all the addresses: a name with an address that is not
    // served (localhost as ::1 and 127.0.0.1) goes on to the next at once when
    // refused, and the caller never waits longer than it asked.
    const auto deadline = DeadlineAfter(timeouts.connect);
    for (const addrinfo* target = addresses.get(); target != nullptr; target = target->ai_next) {
        if (target->ai_family != AF_INET && target->ai_family != AF_INET6) {
            continue;
        }
        const int fd = ::socket(target->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            continue;
        }
        if (ConnectBefore(fd, *target, deadline) && SetBlocking(fd, true)) {
            return std::unique_ptr<TcpConnection>(new TcpConnection(fd, timeouts));
        }
        ::close(fd);
        if (Clock::now() >= deadline) {
            break;
        }
    }
    return nullptr;
}

TcpConnection::TcpConnection(std::intptr_t socket, const TcpTimeouts& timeouts)
    : socket_(socket), timeouts_(timeouts) {}

TcpConnection::~TcpConnection() { ::close(Descriptor(socket_)); }

bool TcpConnection::SendAll(std::string_view data) {
    const int fd = Descriptor(socket_);
    while (!data.empty()) {
        // A peer that stops reading must not hold the caller for ever: each
        // stall is bounded like a wait for incoming bytes.
        if (!WaitUntilReady(fd, POLLOUT, DeadlineAfter(timeouts_.receive))) {
            return false;
        }
        const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::ptrdiff_t TcpConnection::Receive(char* buffer, std::size_t capacity) {
    const Received received = ReceiveBefore(buffer, capacity, Clock::time_point::max());
    if (received.end == ReceiveEnd::Bytes) return static_cast<std::ptrdiff_t>(received.count);
    return received.end == ReceiveEnd::Closed ? 0 : -1;
}

TcpConnection::Received TcpConnection::ReceiveBefore(char* buffer, std::size_t capacity,
                                                     Clock::time_point notAfter) {
    const int fd = Descriptor(socket_);
    const auto deadline = std::min(DeadlineAfter(timeouts_.receive), notAfter);
    for (;;) {
        if (!WaitUntilReady(fd, POLLIN, deadline)) {
            // The wait fails only when its time is up (a failed poll or select
            // does not happen with a valid socket).
            return {ReceiveEnd::TimedOut, 0};
        }
        const ssize_t received = ::recv(fd, buffer, capacity, MSG_DONTWAIT);
        if (received > 0) return {ReceiveEnd::Bytes, static_cast<std::size_t>(received)};
        if (received == 0) return {ReceiveEnd::Closed, 0};
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return {ReceiveEnd::Failed, 0};
        }
    }
}

}  // namespace zqc::platform
