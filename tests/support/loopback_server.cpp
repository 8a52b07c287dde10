#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace zqc::test {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void ThrowSystemError(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

/// A TCP socket bound to 127.0.0.1 at a port the system picks; its port in port.
int BindLoopback(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ThrowSystemError("socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        ThrowSystemError("bind 127.0.0.1:0");
    }
    port = ntohs(address.sin_port);
    return fd;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

/// The Content-Length of a request header, 0 when it has none.
std::size_t ContentLength(std::string_view header) {
    std::string lowered(header);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), LowerAscii);
    const std::string_view name = "\r\ncontent-length:";
    const std::size_t at = lowered.find(name);
    if (at == std::string::npos) {
        return 0;
    }
    std::size_t i = at + name.size();
    while (i < lowered.size() && (lowered[i] == ' ' || lowered[i] == '\t')) ++i;
    std::size_t length = 0;
    for (; i < lowered.size() && lowered[i] >= '0' && lowered[i] <= '9'; ++i) {
        length = std::min<std::size_t>(length * 10 + static_cast<std::size_t>(lowered[i] - '0'), 1u << 30);
    }
    return length;
}

/// True once request holds all that mode reads.
bool RequestComplete(ConnectionScript::Read mode, const std::string& request) {
    const std::size_t headerEnd = request.find("\r\n\r\n");
    switch (mode) {
        case ConnectionScript::Read::HeaderEnd:
            return headerEnd != std::string::npos;
        case ConnectionScript::Read::HeaderAndBody:
            return headerEnd != std::string::npos &&
                   request.size() >= headerEnd + 4 + ContentLength(request.substr(0, headerEnd + 2));
        case ConnectionScript::Read::UntilClose:
            return false;
        case ConnectionScript::Read::Nothing:
            return true;
    }
    return true;
}

}  // namespace

ConnectionScript CannedAnswer(std::string bytes) {
    ConnectionScript script;
    script.answer.push_back({std::move(bytes), std::chrono::milliseconds{0}});
    return script;
}

LoopbackServer::LoopbackServer(ConnectionScript script)
    : LoopbackServer(std::vector<ConnectionScript>{std::move(script)}) {}

LoopbackServer::LoopbackServer(std::vector<ConnectionScript> scripts) : scripts_(std::move(scripts)) {
    if (scripts_.empty()) {
        throw std::invalid_argument("LoopbackServer needs at least one script");
    }
    listener_ = BindLoopback(port_);
    int wake[2];
    if (::listen(listener_, 64) != 0 || ::pipe2(wake, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(listener_);
        errno = error;
        ThrowSystemError("listen");
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    acceptThread_ = std::thread(&LoopbackServer::AcceptLoop, this);
}

LoopbackServer::~LoopbackServer() {
    stopping_ = true;
    // The pipe stays readable, so every wait of every thread returns from now on.
    const char wake = 'x';
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &wake, 1);
    acceptThread_.join();
    for (std::thread& thread : connectionThreads_) {
        thread.join();
    }
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

std::vector<ServedConnection> LoopbackServer::Served(std::size_t expected, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] {
        return served_.size() >= expected &&
               std::all_of(served_.begin(), served_.end(), [](const ServedConnection& c) { return c.ended; });
    });
    return {served_.begin(), served_.end()};
}

std::string LoopbackServer::FirstRequest(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return !served_.empty() && served_.front().requestRead; });
    return served_.empty() ? std::string() : served_.front().received;
}

bool LoopbackServer::WaitFor(int fd, short events, Clock::time_point deadline) const {
    for (;;) {
        if (stopping_) {
            return false;
        }
        pollfd entries[2] = {{fd, events, 0}, {wakeRead_, POLLIN, 0}};
        int timeout = -1;
        if (deadline != Clock::time_point::max()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            timeout = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
        }
        const int ready = ::poll(entries, 2, timeout);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0 && entries[1].revents == 0 && entries[0].revents != 0;
    }
}

void LoopbackServer::Record(std::size_t index, const char* bytes, std::size_t count) {
    std::lock_guard lock(mutex_);
    served_[index].received.append(bytes, count);
}

void LoopbackServer::AcceptLoop() {
    while (WaitFor(listener_, POLLIN, Clock::time_point::max())) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        std::size_t index = 0;
        {
            std::lock_guard lock(mutex_);
            served_.emplace_back();
            index = served_.size() - 1;
        }
        connectionThreads_.emplace_back(&LoopbackServer::Serve, this, fd, index);
    }
}

void LoopbackServer::Serve(int fd, std::size_t index) {
    const ConnectionScript& script = scripts_[std::min(index, scripts_.size() - 1)];
    std::string request;
    bool clientClosed = false;

    // Reads what has come and records it; false once the client has gone.
    const auto receiveOnce = [&]() {
        char buffer[16384];
        ssize_t received = 0;
        do {
            received = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        } while (received < 0 && errno == EINTR);
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        if (received <= 0) {
            clientClosed = true;
            return false;
        }
        request.append(buffer, static_cast<std::size_t>(received));
        Record(index, buffer, static_cast<std::size_t>(received));
        return true;
    };

    const auto readDeadline = Clock::now() + script.readLimit;
    while (!RequestComplete(script.read, request) && WaitFor(fd, POLLIN, readDeadline) && receiveOnce()) {
    }
    {
        std::lock_guard lock(mutex_);
        served_[index].requestRead = true;
        changed_.notify_all();
    }

    for (const AnswerChunk& chunk : script.answer) {
        if (chunk.pauseBefore.count() > 0) {
            WaitFor(-1, 0, Clock::now() + chunk.pauseBefore);
        }
        std::string_view rest = chunk.bytes;
        while (!rest.empty() && WaitFor(fd, POLLOUT, Clock::now() + script.holdLimit)) {
            const ssize_t sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent >= 0) {
                rest.remove_prefix(static_cast<std::size_t>(sent));
            } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
                break;  // the client has gone
            }
        }
    }

    if (script.end != ConnectionScript::End::CloseAtOnce) {
        if (script.end == ConnectionScript::End::Close) {
            ::shutdown(fd, SHUT_WR);
        }
        // Closing only after the client has closed keeps unread bytes from
        // turning the close into a reset that could destroy the answer in flight.
        const auto holdDeadline = Clock::now() + script.holdLimit;
        if (script.read == ConnectionScript::Read::Nothing) {
            // POLLRDHUP tells of the client's close without reading a byte.
            clientClosed = clientClosed || WaitFor(fd, POLLRDHUP, holdDeadline);
        } else {
            while (!clientClosed && WaitFor(fd, POLLIN, holdDeadline) && receiveOnce()) {
            }
        }
    }
    ::close(fd);

    std::lock_guard lock(mutex_);
    served_[index].clientClosed = clientClosed;
    served_[index].ended = true;
    changed_.notify_all();
}

std::uint16_t UnusedLoopbackPort() {
    std::uint16_t port = 0;
    // Bound but never listening, then released: connections to it are refused.
    ::close(BindLoopback(port));
    return port;
}

SilentListener::SilentListener() {
    listener_ = BindLoopback(port_);
    if (::listen(listener_, 0) != 0) {
        const int error = errno;
        ::close(listener_);
        errno = error;
        ThrowSystemError("listen");
    }
}

SilentListener::~SilentListener() { ::close(listener_); }

}  // namespace zqc::test
