#pragma once
// A one-connection server on the IPv6 loopback address ::1 for tests: it reads
// the request up to its blank line, answers, and closes. The shared loopback
// server listens on 127.0.0.1 only.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <future>
#include <string>
#include <thread>

namespace zqc::test {

class Ipv6LoopbackListener {
public:
    /// Listens on ::1 at a port the system picks; Available() is false when
    /// this machine has no IPv6 loopback.
    explicit Ipv6LoopbackListener(std::string answer) : answer_(std::move(answer)) {
        fd_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        port_ = ntohs(address.sin6_port);
        server_ = std::thread([this] { Serve(); });
    }

    Ipv6LoopbackListener(const Ipv6LoopbackListener&) = delete;
    Ipv6LoopbackListener& operator=(const Ipv6LoopbackListener&) = delete;

    ~Ipv6LoopbackListener() {
        if (server_.joinable()) server_.join();
        if (fd_ >= 0) ::close(fd_);
    }

    bool Available() const { return fd_ >= 0; }
    std::uint16_t Port() const { return port_; }

    /// The request the one connection brought (empty when none came within
    /// the listener's wait).
    std::string Request() { return request_.get_future().get(); }

private:
    void Serve() {
        std::string received;
        // Bounded, so that a test whose client never came still ends.
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, 5000) == 1) {
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                char buffer[4096];
                pollfd input{client, POLLIN, 0};
                while (received.find("\r\n\r\n") == std::string::npos && ::poll(&input, 1, 5000) == 1) {
                    const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                    if (got <= 0) break;
                    received.append(buffer, static_cast<std::size_t>(got));
                }
                [[maybe_unused]] const ssize_t sent = ::send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
                ::close(client);
            }
        }
        request_.set_value(received);
    }

    std::string answer_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::promise<std::string> request_;
    std::thread server_;
};

}  // namespace zqc::test
