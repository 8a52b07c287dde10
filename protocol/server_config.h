#pragma once
// Where the contribution server is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zqc {

struct ServerConfig {
    std::string host = "localhost";
    std::uint16_t port = 80;
    std::string uploadPath = "/zqc/upload/";
};

/// Reads a host setting "host" or "host:port" (port 80 when absent). Blanks
/// around it are ignored. Empty when the host is empty or holds a blank or a
/// control character, or the port is not a number from 1 to 65535.
std::optional<ServerConfig> ParseServerSetting(std::string_view setting);

/// The value of a request's Host line: the host, with ":port" only when the
/// port is not 80.
std::string HostHeaderValue(const ServerConfig& server);

}  // namespace zqc
