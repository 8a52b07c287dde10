// TCP client connections over Winsock 2. The socket stays non-blocking after
// the connect; every wait goes through select with a deadline.

#include "platform/tcp.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

namespace zqc::platform {

namespace {

using Clock = std::chrono::steady_clock;

SOCKET AsSocket(std::intptr_t socket) { return static_cast<SOCKET>(socket); }

Clock::time_point DeadlineAfter(std::chrono::milliseconds limit) {
    return Clock::now() + (limit.count() > 0 ? limit : std::chrono::milliseconds{0});
}

enum class Direction { Read, Write };

/// Waits until socket is ready in direction. True when ready (or in error,
/// which the next call reports), false when the deadline passed or select
/// failed. A failed connect shows in the exception set, not the write set.
bool WaitUntilReady(SOCKET socket, Direction direction, Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    const long long micros = left.count() > 0 ? left.count() : 0;
    constexpr long long kLongest = static_cast<long long>(INT_MAX) * 1'000'000;
    const long long bounded = micros < kLongest ? micros : kLongest;
    timeval timeout{};
    timeout.tv_sec = static_cast<long>(bounded / 1'000'000);
    timeout.tv_usec = static_cast<long>(bounded % 1'000'000);

    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(socket, &ready);
    FD_SET(socket, &failed);
    // The first argument is ignored by Winsock.
    const int count = direction == Direction::Read ? ::select(0, &ready, nullptr, &failed, &timeout)
                                                   : ::select(0, nullptr, &ready, &failed, &timeout);
    return count > 0;
}

/// Every address of host for a stream connection to port, IPv6 and IPv4, in
/// the order the resolver gives. Null when the name cannot be resolved.
std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> Resolve(const std::string& host, std::uint16_t port) {
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> none(nullptr, &::freeaddrinfo);
    if (host.empty() || host.find('\0') != std::string::npos) {
        return none;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // No AI_NUMERICSERV: older systems refuse flags they do not know, and the
    // service is digits anyway.
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        return none;
    }
    return {found, &::freeaddrinfo};
}

/// Connects the non-blocking socket to target, waiting no later than deadline.
bool ConnectBefore(SOCKET socket, const addrinfo& target, Clock::time_point deadline) {
    if (::connect(socket, target.ai_addr, static_cast<int>(target.ai_addrlen)) == 0) {
        return true;
    }
    if (::WSAGetLastError() != WSAEWOULDBLOCK) {
        return false;
    }
    if (!WaitUntilReady(socket, Direction::Write, deadline)) {
        return false;
    }
    int error = 0;
    int length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0) {
        return false;
    }
    return error == 0;
}

bool WouldBlock() { return ::WSAGetLastError() == WSAEWOULDBLOCK; }

int ChunkSize(std::size_t size) { return size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size); }

}  // namespace

void StartNetwork() {
    // Once per process; a static's initialisation is thread-safe. Winsock
    // stays started until the process ends.
    static const bool started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    static_cast<void>(started);
}

std::unique_ptr<TcpConnection> TcpConnection::Open(const std::string& host, std::uint16_t port,
                                                   const TcpTimeouts& timeouts) {
    // Nothing below works before WSAStartup, and a caller may not know that.
    StartNetwork();
    const auto addresses = Resolve(host, port);
    if (!addresses) {
        return nullptr;
    }
    // One limit for all the addresses, as on POSIX: a refused one gives way
    // to the next at once.
    const auto deadline = DeadlineAfter(timeouts.connect);
    for (const addrinfo* target = addresses.get(); target != nullptr; target = target->ai_next) {
        if (target->ai_family != AF_INET && target->ai_family != AF_INET6) {
            continue;
        }
        const SOCKET socket = ::socket(target->ai_family, SOCK_STREAM, IPPROTO_TCP);
        if (socket == INVALID_SOCKET) {
            continue;
        }
        // A program started meanwhile must not hold the connection open; where
        // the system refuses, the connection still works.
        ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
        u_long nonBlocking = 1;
        if (::ioctlsocket(socket, FIONBIO, &nonBlocking) == 0 && ConnectBefore(socket, *target, deadline)) {
            return std::unique_ptr<TcpConnection>(new TcpConnection(static_cast<std::intptr_t>(socket), timeouts));
        }
        ::closesocket(socket);
        if (Clock::now() >= deadline) {
            break;
        }
    }
    return nullptr;
}

TcpConnection::TcpConnection(std::intptr_t socket, const TcpTimeouts& timeouts)
    : socket_(socket), timeouts_(timeouts) {}

TcpConnection::~TcpConnection() { ::closesocket(AsSocket(socket_)); }

bool TcpConnection::SendAll(std::string_view data) {
    const SOCKET socket = AsSocket(socket_);
    while (!data.empty()) {
        // A peer that stops reading must not hold the caller for ever: each
        // stall is bounded like a wait for incoming bytes.
        if (!WaitUntilReady(socket, Direction::Write, DeadlineAfter(timeouts_.receive))) {
            return false;
        }
        const int sent = ::send(socket, data.data(), ChunkSize(data.size()), 0);
        if (sent == SOCKET_ERROR) {
            if (WouldBlock()) {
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
    const SOCKET socket = AsSocket(socket_);
    const auto deadline = (std::min)(DeadlineAfter(timeouts_.receive), notAfter);
    for (;;) {
        if (!WaitUntilReady(socket, Direction::Read, deadline)) {
            // The wait fails only when its time is up (a failed poll or select
            // does not happen with a valid socket).
            return {ReceiveEnd::TimedOut, 0};
        }
        const int received = ::recv(socket, buffer, ChunkSize(capacity), 0);
        if (received > 0) return {ReceiveEnd::Bytes, static_cast<std::size_t>(received)};
        if (received == 0) return {ReceiveEnd::Closed, 0};
        if (!WouldBlock()) return {ReceiveEnd::Failed, 0};
    }
}

}  // namespace zqc::platform
