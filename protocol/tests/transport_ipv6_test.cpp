/*
 * Takes a bracketed IPv6 setting through parsing, request building and a real exchange over the
 * IPv6 loopback, and checks that the Host line carries the brackets again. It is skipped where the
 * machine offers no such loopback.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "protocol/server_config.h"
#include "protocol/transport.h"
#include "tests/support/loopback_server.h"

namespace zqc {
namespace {

using namespace std::chrono_literals;

TEST(ExchangeRequest, ReachesAnIPv6ServerNamedInBrackets) {
    const auto listener = test::LoopbackServer::OnIpv6(test::CannedAnswer("HTTP/1.0 200 OK\r\n\r\nrecords"));
    if (!listener) GTEST_SKIP() << "no IPv6 loopback here";
    // The port is known only once the listener exists, so the setting is put together afterwards.
    const auto server = ParseServerSetting("[::1]:" + std::to_string(listener->Port()));
    ASSERT_TRUE(server.has_value());

    const std::string request = BuildQueryRequest(*server, "/zqc/zqcxmllist.php?", {}, false);
    const RequestAnswer answer = ExchangeForStatus(*server, request, {300ms, 2000ms});
    EXPECT_FALSE(answer.notConnected);
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(listener->FirstRequest().find("\r\nHost: [::1]:" + std::to_string(listener->Port()) + "\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace zqc
