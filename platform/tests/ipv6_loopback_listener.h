#pragma once
// A one-connection server on the IPv6 loopback address ::1 for tests: it reads
// the request up to its blank line, answers, and closes. The shared loopback
// server listens on 127.0.0.1 only.

#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "tests/support/loopback_socket.h"

namespace zqc::test {

class Ipv6LoopbackListener {
public:
    /// Listens on ::1 at a port the system picks; Available() is false when
    /// this machine has no IPv6 loopback.
    explicit Ipv6LoopbackListener(std::string answer) : answer_(std::move(answer)) {
        listener_ = loopback::BindLoopbackIpv6(port_);
        if (listener_ == loopback::kNoSocket) return;
        try {
            loopback::Listen(listener_, 4);  // closes the socket when it fails
        } catch (const std::system_error&) {
            listener_ = loopback::kNoSocket;
            return;
        }
        server_ = std::thread([this] { Serve(); });
    }

    Ipv6LoopbackListener(const Ipv6LoopbackListener&) = delete;
    Ipv6LoopbackListener& operator=(const Ipv6LoopbackListener&) = delete;

    ~Ipv6LoopbackListener() {
        if (server_.joinable()) server_.join();
        loopback::Close(listener_);
    }

    bool Available() const { return listener_ != loopback::kNoSocket; }
    std::uint16_t Port() const { return port_; }

    /// The request the one connection brought (empty when none came within
    /// the listener's wait).
    std::string Request() { return request_.get_future().get(); }

private:
    void Serve() {
        using loopback::Event;
        std::string received;
        // Bounded, so that a test whose client never came still ends.
        const auto deadline = loopback::Clock::now() + std::chrono::seconds{5};
        if (loopback::WaitFor(listener_, Event::Readable, never_, deadline)) {
            const loopback::Socket client = loopback::Accept(listener_);
            if (client != loopback::kNoSocket) {
                char buffer[4096];
                while (received.find("\r\n\r\n") == std::string::npos &&
                       loopback::WaitFor(client, Event::Readable, never_, deadline)) {
                    const std::ptrdiff_t got = loopback::ReceiveNow(client, buffer, sizeof buffer);
                    if (got == loopback::kWouldBlock) continue;
                    if (got <= 0) break;
                    received.append(buffer, static_cast<std::size_t>(got));
                }
                std::string_view rest = answer_;
                while (!rest.empty() && loopback::WaitFor(client, Event::Writable, never_, deadline)) {
                    const std::ptrdiff_t sent = loopback::SendNow(client, rest.data(), rest.size());
                    if (sent == loopback::kFailed) break;
                    if (sent > 0) rest.remove_prefix(static_cast<std::size_t>(sent));
                }
                loopback::Close(client);
            }
        }
        request_.set_value(received);
    }

    std::string answer_;
    loopback::Alarm never_;  // never raised: every wait ends by its deadline
    loopback::Socket listener_ = loopback::kNoSocket;
    std::uint16_t port_ = 0;
    std::promise<std::string> request_;
    std::thread server_;
};

}  // namespace zqc::test
