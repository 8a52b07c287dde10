// The loopback test server's sockets over BSD sockets; the alarm is a pipe
// that stays readable once written.

#include "tests/support/loopback_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>
#include <type_traits>

namespace zqc::test::loopback {

namespace {

// Takes the error as a number, so callers can save errno before a clean-up call changes it.
[[noreturn]] void ThrowSystemError(int error, const char* what) {
    throw std::system_error(error, std::generic_category(), what);
}

int Fd(Socket socket) { return static_cast<int>(socket); }

}  // namespace

/// A socket bound to address (port 0: the system picks), its port in port;
/// kNoSocket with the cause in error when that fails.
template <typename Address>
Socket BindTo(Address address, std::uint16_t& port, int& error) {
    // The family field sits at the same place in the IPv4 and IPv6 structures, so one template
    // serves both. SOCK_CLOEXEC keeps the descriptor out of programs the test starts.
    const int fd = ::socket(reinterpret_cast<const sockaddr&>(address).sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return kNoSocket;
    }
    socklen_t length = sizeof address;
    // address comes by value because getsockname overwrites it with the real one, which holds the
    // port picked for port 0.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Saved before close, which may set errno itself.
        error = errno;
        ::close(fd);
        return kNoSocket;
    }
    // Only the branch for the given type is compiled, as neither structure has the other's port
    // field.
    if constexpr (std::is_same_v<Address, sockaddr_in6>) {
        port = ntohs(address.sin6_port);
    } else {
        port = ntohs(address.sin_port);
    }
    return fd;
}

Socket BindLoopback(std::uint16_t& port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int error = 0;
    const Socket socket = BindTo(address, port, error);
    if (socket == kNoSocket) ThrowSystemError(error, "bind 127.0.0.1:0");
    return socket;
}

Socket BindLoopbackIpv6(std::uint16_t& port) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    int error = 0;
    // Unlike the IPv4 version it drops the error and returns kNoSocket, so a caller can do without
    // IPv6.
    return BindTo(address, port, error);
}

void Listen(Socket socket, int backlog) {
    if (::listen(Fd(socket), backlog) != 0) {
        const int error = errno;
        ::close(Fd(socket));
        ThrowSystemError(error, "listen");
    }
}

Socket Accept(Socket listener) {
    // accept4 sets both flags in the same step as accepting, leaving no moment in which the
    // descriptor lacks them.
    const int fd = ::accept4(Fd(listener), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    return fd < 0 ? kNoSocket : fd;
}

void Close(Socket socket) {
    if (socket != kNoSocket) ::close(Fd(socket));
}

void ShutdownSend(Socket socket) { ::shutdown(Fd(socket), SHUT_WR); }

void Reset(Socket socket) {
    const linger abortive{1, 0};
    ::setsockopt(Fd(socket), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    Close(socket);
}

std::ptrdiff_t ReceiveNow(Socket socket, char* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t received = ::recv(Fd(socket), buffer, capacity, MSG_DONTWAIT);
        if (received >= 0) return received;
        // A signal interrupted the call before any byte arrived, so it is simply repeated.
        if (errno == EINTR) continue;
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? kWouldBlock : kFailed;
    }
}

std::ptrdiff_t SendNow(Socket socket, const char* bytes, std::size_t count) {
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error result, where SIGPIPE
        // would by default end the test program.
        const ssize_t sent = ::send(Fd(socket), bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) return sent;
        if (errno == EINTR) continue;
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? kWouldBlock : kFailed;
    }
}

Alarm::Alarm() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        ThrowSystemError(errno, "pipe");
    }
    read_ = ends[0];
    write_ = ends[1];
}

Alarm::~Alarm() {
    Close(read_);
    Close(write_);
}

void Alarm::Raise() {
    const char byte = 'x';
    // Nobody reads the byte, so the pipe stays readable and wakes every waiter, including those
    // that start later.
    [[maybe_unused]] const ssize_t written = ::write(Fd(write_), &byte, 1);
}

bool WaitFor(Socket socket, Event event, const Alarm& alarm, Clock::time_point deadline) {
    short events = POLLIN;
    if (event == Event::Writable) events = POLLOUT;
    // POLLRDHUP tells of the peer's close without reading a byte.
    if (event == Event::PeerClosed) events = POLLRDHUP;
    for (;;) {
        // poll skips an entry with a negative descriptor, so kNoSocket (-1) leaves only the alarm
        // and the timeout: a pause.
        pollfd entries[2] = {{Fd(socket), events, 0}, {Fd(alarm.ReadSide()), POLLIN, 0}};
        int timeout = -1;
        if (deadline != Clock::time_point::max()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // A deadline already passed must become 0, since a negative timeout makes poll wait
            // forever. The time left is worked out anew after each interruption, so signals do not
            // stretch the wait.
            timeout = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
        }
        const int ready = ::poll(entries, 2, timeout);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // The alarm wins when both entries are ready. Any bit in revents counts as the event, also
        // an error or hang-up that was not asked for; the next call on the socket then reports it.
        return ready > 0 && entries[1].revents == 0 && entries[0].revents != 0;
    }
}

}  // namespace zqc::test::loopback
