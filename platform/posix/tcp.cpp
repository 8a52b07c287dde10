// TCP client connections over BSD sockets.

#include "platform/tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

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

bool ResolveIPv4(const std::string& host, in_addr& address) {
    if (host.empty() || host.find('\0') != std::string::npos) {
        return false;
    }
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1) {
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return false;
    }
    bool resolved = false;
    if (found->ai_family == AF_INET && found->ai_addr != nullptr) {
        sockaddr_in first{};
        std::memcpy(&first, found->ai_addr, sizeof first);
        address = first.sin_addr;
        resolved = true;
    }
    ::freeaddrinfo(found);
    return resolved;
}

bool SetBlocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) {
        return false;
    }
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, wanted) == 0;
}

/// Connects the non-blocking fd, waiting no longer than limit.
bool ConnectWithin(int fd, const sockaddr_in& target, std::chrono::milliseconds limit) {
    const auto deadline = DeadlineAfter(limit);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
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
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    if (!ResolveIPv4(host, target.sin_addr)) {
        return nullptr;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return nullptr;
    }
    if (!ConnectWithin(fd, target, timeouts.connect) || !SetBlocking(fd, true)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<TcpConnection>(new TcpConnection(fd, timeouts));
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
    const int fd = Descriptor(socket_);
    const auto deadline = DeadlineAfter(timeouts_.receive);
    for (;;) {
        if (!WaitUntilReady(fd, POLLIN, deadline)) {
            return -1;
        }
        const ssize_t received = ::recv(fd, buffer, capacity, MSG_DONTWAIT);
        if (received >= 0) {
            return received;
        }
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return -1;
        }
    }
}

}  // namespace zqc::platform
