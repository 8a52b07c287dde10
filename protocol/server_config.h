#pragma once
// Where the contribution server is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/wire_format.h"

namespace zqc {

struct ServerConfig {
    std::string host = "localhost";
    std::uint16_t port = 80;
    std::string uploadPath = std::string(FilesPath);
};

/// Reads a host setting "host" or "host:port" (a name or an IPv4 address),
/// "[ipv6]" or "[ipv6]:port", or a bare IPv6 address; port 80 when absent. The
/// host is kept without brackets. Blanks around it are ignored. Empty when the
/// host is empty or holds a blank or a control character, the brackets do not
/// hold an IPv6 address, or the port is not a number from 1 to 65535.
std::optional<ServerConfig> ParseServerSetting(std::string_view setting);

/// Where the server setting in force came from.
enum class ServerSettingSource { CommandLine, Variable, Preferences, Default };

struct ServerSetting {
    std::string text;
    ServerSettingSource source = ServerSettingSource::Default;
};

/// The setting in force: commandLine (--server), else variable (ZQC_SERVER),
/// else preferences (PreferenceServer), else "localhost". Callers pass nullopt
/// for a variable or key that is unset or empty.
ServerSetting ChooseServerSetting(const std::optional<std::string>& commandLine,
                                  const std::optional<std::string>& variable,
                                  const std::optional<std::string>& preferences);

/// The value of a request's Host line (and the host part of an address): the
/// host, in brackets when it is an IPv6 address, with ":port" only when the
/// port is not 80.
std::string HostHeaderValue(const ServerConfig& server);

/// Where a connection is tried, for a message that names it: the host (in
/// brackets when it is an IPv6 address), a colon and the port, even 80.
std::string ServerAddressText(const ServerConfig& server);

}  // namespace zqc
