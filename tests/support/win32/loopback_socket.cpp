// The loopback test server's sockets over Winsock. The alarm is a connected
// loopback pair whose reading end stays readable once a byte was sent.

#include "tests/support/loopback_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <system_error>
#include <type_traits>

namespace zqc::test::loopback {

namespace {

SOCKET AsSocket(Socket socket) { return static_cast<SOCKET>(socket); }
// Maps Winsock's own invalid value to kNoSocket, so callers compare with one constant on both
// systems.
Socket FromSocket(SOCKET socket) { return socket == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(socket); }

void StartWinsock() {
    // A static local is initialised once even when threads race for it. A failed start is
    // remembered too, and every later call throws again.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) throw std::system_error(WSASYSNOTREADY, std::system_category(), "WSAStartup");
}

bool MakeNonBlocking(SOCKET socket) {
    u_long on = 1;
    return ::ioctlsocket(socket, FIONBIO, &on) == 0;
}

timeval TimeLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    // A deadline already passed gives 0, which makes select return at once; the upper bound keeps
    // the seconds within a long. 2.5 seconds left become tv_sec 2 and tv_usec 500000.
    const long long micros = std::clamp<long long>(left.count(), 0, static_cast<long long>(INT_MAX) * 1'000'000);
    timeval timeout{};
    timeout.tv_sec = static_cast<long>(micros / 1'000'000);
    timeout.tv_usec = static_cast<long>(micros % 1'000'000);
    return timeout;
}

enum class Outcome { Ready, Alarm, TimedOut, Failed };

/// Waits for socket (INVALID_SOCKET: none) to be readable or writable (a
/// failure counts as ready: the next call reports it), for the alarm, or for
/// the deadline.
Outcome Select(SOCKET socket, bool write, SOCKET alarm, Clock::time_point deadline) {
    // select overwrites the sets with its results, so they are filled anew at each call.
    fd_set readable;
    fd_set writable;
    fd_set failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(alarm, &readable);
    if (socket != INVALID_SOCKET) {
        FD_SET(socket, write ? &writable : &readable);
        // Winsock reports some failures only through the third set, so the socket is watched there
        // as well.
        FD_SET(socket, &failed);
    }
    timeval timeout{};
    // A null limit makes select wait without end; it is replaced only when there is a deadline.
    timeval* limit = nullptr;
    if (deadline != Clock::time_point::max()) {
        timeout = TimeLeft(deadline);
        limit = &timeout;
    }
    // The first argument is ignored by Winsock.
    const int count = ::select(0, &readable, &writable, &failed, limit);
    if (count < 0) return Outcome::Failed;
    // Looked at before the count, so a raised alarm wins over a socket that is ready at the same
    // time.
    if (FD_ISSET(alarm, &readable)) return Outcome::Alarm;
    return count > 0 ? Outcome::Ready : Outcome::TimedOut;
}

}  // namespace

/// A socket bound to address (port 0: the system picks), its port in port;
/// kNoSocket with the cause in error when that fails.
template <typename Address>
Socket BindTo(Address address, std::uint16_t& port, int& error) {
    // Every socket here begins with a bind through this function, the alarm's pair included, so
    // this one call covers the Winsock calls that follow.
    StartWinsock();
    const SOCKET socket = ::socket(reinterpret_cast<const sockaddr&>(address).sa_family, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) {
        // Winsock keeps its error apart from errno; it is fetched before closesocket can replace
        // it.
        error = ::WSAGetLastError();
        return kNoSocket;
    }
    int length = sizeof address;
    // getsockname writes the bound address over the local copy, which is how the port picked by
    // the system becomes known.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = ::WSAGetLastError();
        ::closesocket(socket);
        return kNoSocket;
    }
    // Decided at compile time, because each address type has only its own port field.
    if constexpr (std::is_same_v<Address, sockaddr_in6>) {
        port = ntohs(address.sin6_port);
    } else {
        port = ntohs(address.sin_port);
    }
    return FromSocket(socket);
}

Socket BindLoopback(std::uint16_t& port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int error = 0;
    const Socket socket = BindTo(address, port, error);
    if (socket == kNoSocket) throw std::system_error(error, std::system_category(), "bind 127.0.0.1:0");
    return socket;
}

Socket BindLoopbackIpv6(std::uint16_t& port) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    int error = 0;
    // The error is dropped here: a machine without IPv6 loopback is an ordinary answer, not an
    // exception.
    return BindTo(address, port, error);
}

void Listen(Socket socket, int backlog) {
    if (::listen(AsSocket(socket), backlog) != 0) {
        // Fetched first, since closing the socket may change the last error. The socket is gone
        // when the exception arrives, so the caller must not close it again.
        const int error = ::WSAGetLastError();
        ::closesocket(AsSocket(socket));
        throw std::system_error(error, std::system_category(), "listen");
    }
}

Socket Accept(Socket listener) {
    // The listener itself stays blocking, so this is meant to be called after a wait has shown a
    // connection.
    const SOCKET socket = ::accept(AsSocket(listener), nullptr, nullptr);
    if (socket == INVALID_SOCKET) return kNoSocket;
    // An accepted socket inherits the listener's blocking mode, not ours.
    if (!MakeNonBlocking(socket)) {
        ::closesocket(socket);
        return kNoSocket;
    }
    return FromSocket(socket);
}

void Close(Socket socket) {
    if (socket != kNoSocket) ::closesocket(AsSocket(socket));
}

void ShutdownSend(Socket socket) { ::shutdown(AsSocket(socket), SD_SEND); }

void Reset(Socket socket) {
    const linger abortive{1, 0};
    ::setsockopt(AsSocket(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive), sizeof abortive);
    Close(socket);
}

std::ptrdiff_t ReceiveNow(Socket socket, char* buffer, std::size_t capacity) {
    // Winsock takes the length as an int, so larger buffers are cut to INT_MAX; the caller sees
    // the real count and can call again.
    const int received = ::recv(AsSocket(socket), buffer, static_cast<int>(std::min<std::size_t>(capacity, INT_MAX)), 0);
    if (received >= 0) return received;
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kFailed;
}

std::ptrdiff_t SendNow(Socket socket, const char* bytes, std::size_t count) {
    // May take fewer bytes than offered, as the result says; the caller sends the rest in a later
    // call.
    const int sent = ::send(AsSocket(socket), bytes, static_cast<int>(std::min<std::size_t>(count, INT_MAX)), 0);
    if (sent >= 0) return sent;
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kFailed;
}

// select on Winsock takes sockets only, so the alarm cannot be a pipe. The pair is made by
// connecting to a listener of its own.
Alarm::Alarm() {
    std::uint16_t port = 0;
    const Socket listener = BindLoopback(port);
    Listen(listener, 1);
    const SOCKET writer = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (writer == INVALID_SOCKET ||
        ::connect(writer, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = ::WSAGetLastError();
        if (writer != INVALID_SOCKET) ::closesocket(writer);
        Close(listener);
        throw std::system_error(error, std::system_category(), "alarm connect");
    }
    const SOCKET reader = ::accept(AsSocket(listener), nullptr, nullptr);
    // The listener has done its work once the pair exists; closing it does not affect the accepted
    // connection.
    Close(listener);
    if (reader == INVALID_SOCKET) {
        const int error = ::WSAGetLastError();
        ::closesocket(writer);
        throw std::system_error(error, std::system_category(), "alarm accept");
    }
    read_ = FromSocket(reader);
    write_ = FromSocket(writer);
}

Alarm::~Alarm() {
    Close(read_);
    Close(write_);
}

void Alarm::Raise() {
    // A single byte is enough: no wait reads it, so the reading end stays readable for all waits
    // to come.
    const char byte = 'x';
    ::send(AsSocket(write_), &byte, 1, 0);
}

bool WaitFor(Socket socket, Event event, const Alarm& alarm, Clock::time_point deadline) {
    // Select marks a missing socket with INVALID_SOCKET, so kNoSocket is translated before the
    // handles are used.
    const SOCKET target = socket == kNoSocket ? INVALID_SOCKET : AsSocket(socket);
    const SOCKET ring = AsSocket(alarm.ReadSide());
    // Readable and writable map directly to select, and a pause has no socket to peek at, so one
    // call settles these cases.
    if (event != Event::PeerClosed || target == INVALID_SOCKET) {
        return Select(target, event == Event::Writable, ring, deadline) == Outcome::Ready;
    }
    // Winsock has no POLLRDHUP: a peek that sees the end of the stream (or a
    // reset) tells of the close. Unread bytes hide it, so the wait then looks
    // again now and then until its deadline.
    for (;;) {
        // Taken before the wait below. If that wait lasts longer than 20 ms, the slice is already
        // over and the pause at the end of the round returns at once.
        const auto slice = std::min(deadline, Clock::now() + std::chrono::milliseconds{20});
        // While nothing has arrived this blocks up to the full deadline; the short rounds start
        // only once there are unread bytes.
        const Outcome outcome = Select(target, false, ring, deadline);
        if (outcome != Outcome::Ready) return false;
        char byte = 0;
        // MSG_PEEK leaves the byte in the queue, so the connection keeps its unread data as the
        // script demands.
        const int peeked = ::recv(target, &byte, 1, MSG_PEEK);
        if (peeked == 0 || (peeked < 0 && ::WSAGetLastError() != WSAEWOULDBLOCK)) return true;
        // Unread bytes keep the socket readable, so without this pause the loop would spin. With
        // 50 ms left it looks at about 0, 20 and 40 ms and gives up at 50; the alarm ends it
        // sooner.
        if (Select(INVALID_SOCKET, false, ring, slice) == Outcome::Alarm || Clock::now() >= deadline) return false;
    }
}

}  // namespace zqc::test::loopback
