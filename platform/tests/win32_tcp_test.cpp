// The Winsock connection against a small loopback server written here.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcp.h"

namespace zqc::platform {
namespace {

using namespace std::chrono_literals;

const TcpTimeouts Quick{300ms, 1000ms};  // loose enough for a loaded machine

/// Listens on 127.0.0.1 at a port the system picks; serve, when given, runs
/// on a thread of its own with the first accepted socket.
class Listener {
public:
    explicit Listener(int backlog = SOMAXCONN) {
        // Has to come before the first socket call, since Winsock functions fail until the library
        // has been started in the process.
        StartNetwork();
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // The zeroed port asks bind for any free one; getsockname then overwrites address with the
        // port chosen.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        // The steps run in order and stop at the first error. The failure is recorded without
        // leaving the constructor, so the test goes on and its own checks fail too.
        if (socket_ == INVALID_SOCKET || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(socket_, backlog) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no listener: " << ::WSAGetLastError();
        }
        port_ = ntohs(address.sin_port);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    // A std::thread destroyed while still joinable ends the whole process, so a test that returns
    // early through an ASSERT needs this join as well.
    ~Listener() { Join(); }

    std::uint16_t Port() const { return port_; }
    /// Stops listening and waits for the server thread to end. A connection
    /// still waiting in the backlog would go with the listening socket, so
    /// the server thread gets a few seconds to accept it first (on a busy
    /// machine it may run late).
    void Join() {
        if (server_.joinable()) {
            std::unique_lock lock(mutex_);
            acceptDone_.wait_for(lock, std::chrono::seconds(10), [this] { return acceptReturned_; });
        }
        if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
        socket_ = INVALID_SOCKET;
        if (server_.joinable()) server_.join();
    }

    /// Accepts one connection and hands it to serve, then closes it.
    void Serve(std::function<void(SOCKET)> serve) {
        server_ = std::thread([this, serve = std::move(serve)] {
            const SOCKET peer = ::accept(socket_, nullptr, nullptr);
            {
                const std::lock_guard lock(mutex_);
                acceptReturned_ = true;
            }
            acceptDone_.notify_all();
            if (peer == INVALID_SOCKET) return;
            serve(peer);
            ::closesocket(peer);
        });
    }

private:
    SOCKET socket_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable acceptDone_;
    bool acceptReturned_ = false;
    std::thread server_;
};

/// Reads from peer until the blank line that ends a request header.
std::string ReadHeader(SOCKET peer) {
    std::string request;
    // Reading single bytes leaves whatever follows the blank line in the socket. If the peer
    // closes or fails first, the incomplete header is returned.
    char byte = 0;
    while (request.find("\r\n\r\n") == std::string::npos && ::recv(peer, &byte, 1, 0) == 1) request += byte;
    return request;
}

TEST(Win32TcpConnection, ExchangesBytesWithAddressOrName) {
    // The listener is bound to IPv4 only, so where "localhost" resolves to an IPv6 address first,
    // Open has to go on to the next address.
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        Listener listener;
        std::string request;
        listener.Serve([&](SOCKET peer) {
            request = ReadHeader(peer);
            ::send(peer, "po", 2, 0);
            // The pause makes it likely that "po" and "ng" arrive separately, so the client has to
            // collect the answer over several calls.
            std::this_thread::sleep_for(50ms);
            ::send(peer, "ng", 2, 0);
            ::shutdown(peer, SD_SEND);
            char rest = 0;
            ::recv(peer, &rest, 1, 0);  // until the client closes
        });
        {
            // The enclosing block closes the connection before Join. The server's last recv waits
            // for that close without a time limit, so Join would otherwise hang.
            const auto connection = TcpConnection::Open(host, listener.Port(), Quick);
            ASSERT_NE(connection, nullptr);
            ASSERT_TRUE(connection->SendAll("ping\r\n\r\n"));
            std::string answer;
            char buffer[100];
            std::ptrdiff_t got = 0;
            while ((got = connection->Receive(buffer, sizeof buffer)) > 0) answer.append(buffer, got);
            EXPECT_EQ(got, 0) << "an orderly close reads as 0, not as a failure";
            EXPECT_EQ(connection->Receive(buffer, 1), 0) << "and keeps reading as 0";
            EXPECT_EQ(answer, "pong");
        }
        listener.Join();
        // The server thread writes request, so it is read only after Join.
        EXPECT_EQ(request, "ping\r\n\r\n");
    }
}

TEST(Win32TcpConnection, OpenFailsWithoutReachableServer) {
    std::uint16_t closedPort = 0;
    {
        Listener closed;
        // The port was just in use by this listener and is released at the end of the block, so
        // nothing should be listening there.
        closedPort = closed.Port();
    }
    // The other cases use a port that does answer, so only the host can make them fail.
    Listener listening;
    struct Case {
        const char* label;
        std::string host;
        std::uint16_t port;
    };
    // The length 18 counts 9 characters of address, the zero byte and 8 of ".invalid". That
    // top-level domain is reserved and has no public names.
    const Case cases[] = {
        {"closed port", "127.0.0.1", closedPort},
        {"unresolvable name", "no-such-host.invalid", listening.Port()},
        {"empty host", "", listening.Port()},
        // Cut at the zero byte, the name would reach the listening server.
        {"zero byte in host", std::string("127.0.0.1\0.invalid", 18), listening.Port()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TcpConnection::Open(c.host, c.port, Quick), nullptr);
    }
}

TEST(Win32TcpConnection, ConnectGivesUpAfterItsTimeLimit) {
    // A listener that never accepts: once its queue is full, its host ignores
    // (or, on Windows itself, refuses) further attempts; a connect without a
    // limit of its own would wait for the system's (about 20 seconds).
    Listener listener(1);
    // Holds the connections open, so that they keep their places in the listener's queue.
    std::vector<std::unique_ptr<TcpConnection>> queued;
    bool failed = false;
    // How many connections a backlog of 1 admits depends on the system, so the loop tries up to 8
    // and stops at the first refusal.
    for (int attempt = 0; attempt < 8 && !failed; ++attempt) {
        auto connection = TcpConnection::Open("127.0.0.1", listener.Port(), Quick);
        failed = connection == nullptr;
        queued.push_back(std::move(connection));
    }
    EXPECT_TRUE(failed);
}

TEST(Win32TcpConnection, ReceiveGivesUpWhenThePeerFallsSilent) {
    Listener listener;
    // Keeps the server from returning, which would close the socket and give the client an orderly
    // 0 instead of a timeout. The wait is capped at 5 seconds in case the test leaves early.
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    listener.Serve([&](SOCKET peer) {
        ::send(peer, "first part", 10, 0);
        ::WaitForSingleObject(release, 5000);
    });
    {
        const auto connection = TcpConnection::Open("127.0.0.1", listener.Port(), Quick);
        ASSERT_NE(connection, nullptr);
        std::string answer;
        char buffer[100];
        std::ptrdiff_t got = 0;
        while ((got = connection->Receive(buffer, sizeof buffer)) > 0) answer.append(buffer, got);
        EXPECT_EQ(answer, "first part");
        // Silence is reported as -1, distinct from the 0 of a closed connection, and the bytes
        // received before it are kept.
        EXPECT_EQ(got, -1);
    }
    ::SetEvent(release);
    // The event is set first, or Join would sit out the server's wait; the handle is closed last
    // because the thread uses it.
    listener.Join();
    ::CloseHandle(release);
}

TEST(Win32TcpConnection, SendAllDeliversLargeDataWholeAndFailsWhenThePeerStopsReading) {
    std::string data(3'000'000, '\0');
    // The bytes run 0, 7, 14 and so on, wrapping from 252 to 3 at index 37. All 256 values occur
    // before the pattern repeats, so most lost or swapped pieces show up.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 % 256);
    {
        Listener listener;
        std::string received;
        listener.Serve([&](SOCKET peer) {
            char buffer[65536];
            int got = 0;
            while ((got = ::recv(peer, buffer, sizeof buffer, 0)) > 0) received.append(buffer, got);
        });
        {
            // Leaving this block closes the connection, which ends the server's read loop and lets
            // Join return.
            const auto connection = TcpConnection::Open("127.0.0.1", listener.Port(), Quick);
            ASSERT_NE(connection, nullptr);
            EXPECT_TRUE(connection->SendAll(data));
        }
        listener.Join();
        // Compared inside EXPECT_TRUE so that a mismatch prints a size and not two strings of
        // three million bytes.
        EXPECT_TRUE(received == data) << received.size() << " bytes received";
    }
    Listener listener;
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The peer stays open but never reads, so the buffers fill and SendAll can finish only by
    // giving up.
    listener.Serve([&](SOCKET) { ::WaitForSingleObject(release, 20000); });
    {
        const auto connection = TcpConnection::Open("127.0.0.1", listener.Port(), Quick);
        ASSERT_NE(connection, nullptr);
        // Far more than the system buffers of both ends hold.
        EXPECT_FALSE(connection->SendAll(std::string(64u << 20, 'x')));
    }
    ::SetEvent(release);
    listener.Join();
    ::CloseHandle(release);
}

TEST(Win32TcpConnection, SendAllFailsAfterThePeerHasGone) {
    Listener listener;
    listener.Serve([](SOCKET peer) {
        // Closing with linger 0 resets the connection at once.
        const linger abort{1, 0};
        ::setsockopt(peer, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
    });
    const auto connection = TcpConnection::Open("127.0.0.1", listener.Port(), Quick);
    ASSERT_NE(connection, nullptr);
    // Waits until the server has closed its socket, so that the calls below meet a connection
    // already reset.
    listener.Join();
    char byte = 0;
    EXPECT_LE(connection->Receive(&byte, 1), 0) << "a reset reads as closed or failed, never as a byte";
    bool failed = false;
    // A send may still be accepted locally before the reset is noticed, so failure is required
    // within ten attempts and not on the first.
    for (int attempt = 0; attempt < 10 && !failed; ++attempt) failed = !connection->SendAll(std::string(1000, 'x'));
    EXPECT_TRUE(failed);
}

TEST(Win32TcpConnection, StartNetworkMayBeCalledFromManyThreads) {
    std::vector<std::thread> threads;
    // The threads are not held back to start together; the calls merely may overlap.
    for (int i = 0; i < 8; ++i) threads.emplace_back([] { StartNetwork(); });
    for (auto& thread : threads) thread.join();
    Listener listener;
    listener.Serve([](SOCKET) {});
    // The connection shows that the network is usable after the repeated starts. The server closes
    // at once, which does not matter because only Open is checked.
    EXPECT_NE(TcpConnection::Open("127.0.0.1", listener.Port(), Quick), nullptr);
}

}  // namespace
}  // namespace zqc::platform
