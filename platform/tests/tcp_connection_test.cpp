/*
 * Drives TcpConnection against scripted peers on the loopback interface and checks both what the
 * client's calls return and, in several tests, what the server recorded. A test sets up its peer
 * first, opens a connection under the Quick limits, then sends, receives or waits for a limit to
 * expire. ReceiveUntilClosed gathers the whole answer and hands back the last Receive result,
 * which tells an orderly close (0) from a failure (-1). Where a test looks at what the server saw
 * at the end, the client connection has to be destroyed first.
 */
#include "platform/tcp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_server.h"

namespace zqc::platform {
namespace {

using namespace std::chrono_literals;
using test::ConnectionScript;
using test::LoopbackServer;

// Every Open here takes these limits, so the tests that expect a give-up wait for them and not for
// the system's own.
const TcpTimeouts Quick{300ms, 1000ms};  // loose enough for a loaded machine

/// Everything the peer sends until it closes (or a receive fails).
std::string ReceiveUntilClosed(TcpConnection& connection, std::ptrdiff_t& last) {
    std::string received;
    char buffer[1000];
    // Zero and negative results both end the loop, and last keeps which it was. Only positive
    // counts reach the cast, so it cannot wrap.
    while ((last = connection.Receive(buffer, sizeof buffer)) > 0) {
        received.append(buffer, static_cast<std::size_t>(last));
    }
    return received;
}

TEST(TcpConnection, ExchangesBytesWithAddressOrName) {
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        // A new server for each host, so that FirstRequest belongs to this round's connection.
        LoopbackServer server(test::CannedAnswer("pong"));
        const auto connection = TcpConnection::Open(host, server.Port(), Quick);
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(connection->SendAll("ping\r\n\r\n"));

        std::ptrdiff_t last = 0;
        EXPECT_EQ(ReceiveUntilClosed(*connection, last), "pong");
        EXPECT_EQ(last, 0) << "an orderly close reads as 0, not as a failure";
        char byte = 0;
        EXPECT_EQ(connection->Receive(&byte, 1), 0) << "and keeps reading as 0";
        EXPECT_EQ(server.FirstRequest(), "ping\r\n\r\n");
    }
}

TEST(TcpConnection, ExchangesBytesOverIPv6) {
    const auto server = LoopbackServer::OnIpv6(test::CannedAnswer("pong"));
    if (!server) GTEST_SKIP() << "no IPv6 loopback here";
    const auto connection = TcpConnection::Open("::1", server->Port(), Quick);
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(connection->SendAll("ping\r\n\r\n"));
    std::ptrdiff_t last = 0;
    EXPECT_EQ(ReceiveUntilClosed(*connection, last), "pong");
    EXPECT_EQ(server->FirstRequest(), "ping\r\n\r\n");
}

TEST(TcpConnection, OpenFailsWithoutReachableServer) {
    LoopbackServer listening(test::CannedAnswer(""));
    struct Case {
        const char* label;
        std::string host;
        std::uint16_t port;
    };
    const Case cases[] = {
        {"refused", "127.0.0.1", test::UnusedLoopbackPort()},
        {"IPv4 server asked on IPv6", "::1", listening.Port()},
        {"address in brackets", "[127.0.0.1]", listening.Port()},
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

TEST(TcpConnection, ConnectGivesUpAfterItsTimeLimit) {
    // Once the listener's queue is full its host ignores further attempts; a
    // connect without a time limit would wait for the system's own (minutes).
    test::SilentListener listener;
    // Keeps the connections that got through alive, so that they go on taking up room while the
    // next attempt is made.
    std::vector<std::unique_ptr<TcpConnection>> queued;
    bool timedOut = false;
    for (int attempt = 0; attempt < 8 && !timedOut; ++attempt) {
        auto connection = TcpConnection::Open("127.0.0.1", listener.Port(), Quick);
        timedOut = connection == nullptr;
        queued.push_back(std::move(connection));
    }
    EXPECT_TRUE(timedOut);
}

TEST(TcpConnection, ReceiveGivesUpWhenThePeerFallsSilent) {
    ConnectionScript script = test::CannedAnswer("first part");
    // The peer sends its answer and then neither sends more nor closes, so only the receive limit
    // can end the read, as -1.
    script.end = ConnectionScript::End::HoldOpen;
    LoopbackServer server(script);
    {
        // The inner scope destroys the connection before Served is asked about it.
        const auto connection = TcpConnection::Open("127.0.0.1", server.Port(), Quick);
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(connection->SendAll("GET\r\n\r\n"));
        std::ptrdiff_t last = 0;
        EXPECT_EQ(ReceiveUntilClosed(*connection, last), "first part");
        EXPECT_EQ(last, -1);
    }
    const auto served = server.Served();
    ASSERT_EQ(served.size(), 1u);
    EXPECT_TRUE(served[0].clientClosed) << "destroying the connection closes it";
}

TEST(TcpConnection, SendAllDeliversLargeDataWhole) {
    ConnectionScript script;
    script.read = ConnectionScript::Read::UntilClose;
    LoopbackServer server(script);
    std::string data(3'000'000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The pattern repeats only every 256 bytes (i = 37 gives 259 % 256 = 3), so lost or
        // swapped pieces show up in the comparison.
        data[i] = static_cast<char>(i * 7 % 256);
    }
    {
        // The server reads until the close, so the connection must be gone before FirstRequest can
        // hold all the data.
        const auto connection = TcpConnection::Open("127.0.0.1", server.Port(), Quick);
        ASSERT_NE(connection, nullptr);
        EXPECT_TRUE(connection->SendAll(data));
    }
    const std::string received = server.FirstRequest();
    EXPECT_EQ(received.size(), data.size());
    // Compared as a bool, since EXPECT_EQ would print megabytes on a mismatch.
    EXPECT_TRUE(received == data);
}

TEST(TcpConnection, SendAllFailsWhenThePeerStopsReading) {
    ConnectionScript script;
    script.read = ConnectionScript::Read::Nothing;
    script.end = ConnectionScript::End::HoldOpen;
    LoopbackServer server(script);
    const auto connection = TcpConnection::Open("127.0.0.1", server.Port(), Quick);
    ASSERT_NE(connection, nullptr);
    // Far more than the system buffers of both ends hold.
    EXPECT_FALSE(connection->SendAll(std::string(64u << 20, 'x')));
}

TEST(TcpConnection, SendAllFailsWithoutSignalAfterThePeerHasGone) {
    ConnectionScript script;
    script.read = ConnectionScript::Read::Nothing;
    script.end = ConnectionScript::End::CloseAtOnce;
    LoopbackServer server(script);
    const auto connection = TcpConnection::Open("127.0.0.1", server.Port(), Quick);
    ASSERT_NE(connection, nullptr);
    char byte = 0;
    // Reading the 0 first makes sure the peer's close has arrived before anything is sent.
    ASSERT_EQ(connection->Receive(&byte, 1), 0);

    // The first send after the close only draws the peer's reset; a later one
    // fails, and must not raise SIGPIPE, which would end the test program.
    bool failed = false;
    // The pauses give the reset time to arrive, and 200 tries keep the loop finite.
    for (int attempt = 0; attempt < 200 && !failed; ++attempt) {
        failed = !connection->SendAll("more");
        if (!failed) {
            std::this_thread::sleep_for(1ms);
        }
    }
    EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace zqc::platform
