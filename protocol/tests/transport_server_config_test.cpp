/*
 * Checks how a server setting typed as text becomes a host and a port, and how the two become the
 * value of the Host line again. ParseServerSetting either gives a complete ServerConfig or refuses
 * the whole setting, and HostHeaderValue restores the brackets that parsing took off an IPv6
 * address.
 */
#include "protocol/server_config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zqc {
namespace {

TEST(ParseServerSetting, ReadsHostAndOptionalPort) {
    struct Case {
        std::string setting;
        std::optional<std::string> host;  // empty: the setting is refused
        std::uint16_t port;
    };
    // Blanks are dropped around the setting but refused inside it. A port is plain decimal digits
    // from 1 to 65535, so "008" is 8 while a sign or an empty port is refused. An address with
    // several colons is taken whole as the host, with port 80, and needs brackets to name another
    // port; "host:80:81" is no address and is refused. A line break must never pass, since the
    // host is written into a header line.
    const Case cases[] = {
        {"host", "host", 80},
        {"host:8080", "host", 8080},
        {"host:80", "host", 80},
        {"host:1", "host", 1},
        {"host:65535", "host", 65535},
        {"host:008", "host", 8},
        {" host ", "host", 80},
        {"\t10.0.0.7:81  ", "10.0.0.7", 81},
        {"host:", std::nullopt, 0},
        {"host:0", std::nullopt, 0},
        {"host:65536", std::nullopt, 0},
        {"host:99999999999999999999", std::nullopt, 0},
        {"host:abc", std::nullopt, 0},
        {"host:80x", std::nullopt, 0},
        {"host:-1", std::nullopt, 0},
        {"host:+81", std::nullopt, 0},
        {"host: 81", std::nullopt, 0},
        {":80", std::nullopt, 0},
        {"", std::nullopt, 0},
        {"   ", std::nullopt, 0},
        {"my host", std::nullopt, 0},
        {"host\r\nX-Injected: 1", std::nullopt, 0},
        {"host\n:81", std::nullopt, 0},
        {"localhost:8080", "localhost", 8080},
        {"[::1]:8080", "::1", 8080},
        {"[::1]", "::1", 80},
        {" [fe80::1%eth0]:81 ", "fe80::1%eth0", 81},
        {"[::ffff:10.0.0.7]:82", "::ffff:10.0.0.7", 82},
        {"::1", "::1", 80},
        {"2001:db8::7", "2001:db8::7", 80},
        {"[::1]8080", std::nullopt, 0},
        {"[::1]:", std::nullopt, 0},
        {"[::1]:0", std::nullopt, 0},
        {"[::1", std::nullopt, 0},
        {"[]:80", std::nullopt, 0},
        {"[host]:80", std::nullopt, 0},
        {"[::1\r\nX: 1]:80", std::nullopt, 0},
        {"[fe80::1%]:80", std::nullopt, 0},
        {"host:80:81", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("setting \"" + c.setting + "\"");
        const std::optional<ServerConfig> server = ParseServerSetting(c.setting);
        // Ends the test on a mismatch, so that *c.host below is read only where a host is
        // expected.
        ASSERT_EQ(server.has_value(), c.host.has_value());
        if (server) {
            EXPECT_EQ(server->host, *c.host);
            EXPECT_EQ(server->port, c.port);
            // The setting has no part for the upload path, so it keeps its default.
            EXPECT_EQ(server->uploadPath, "/zqc/upload/");
        }
    }
}

TEST(HostHeaderValue, NamesThePortOnlyWhenItIsNot80) {
    struct Case {
        std::uint16_t port;
        std::string value;
    };
    // 443 is written out like the others; 80 alone is left off.
    const Case cases[] = {
        {80, "zorqa.example"},
        {8080, "zorqa.example:8080"},
        {443, "zorqa.example:443"},
        {1, "zorqa.example:1"},
    };
    for (const Case& c : cases) {
        ServerConfig server;
        server.host = "zorqa.example";
        server.port = c.port;
        EXPECT_EQ(HostHeaderValue(server), c.value) << "port " << c.port;
    }
}

// Without brackets the colons of the address could not be told from the one before the port, so
// they stay even when no port follows.
TEST(HostHeaderValue, PutsAnIPv6AddressInBrackets) {
    ServerConfig server;
    server.host = "::1";
    server.port = 8080;
    EXPECT_EQ(HostHeaderValue(server), "[::1]:8080");
    server.port = 80;
    EXPECT_EQ(HostHeaderValue(server), "[::1]");
    // What the setting gives back is what the Host line names.
    EXPECT_EQ(HostHeaderValue(*ParseServerSetting("[fe80::2%eth0]:81")), "[fe80::2%eth0]:81");
}

}  // namespace
}  // namespace zqc
