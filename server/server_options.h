#pragma once
// The command line of zqc-server.

#include <optional>
#include <string>
#include <vector>

#include "server/http_server.h"

namespace zqc::server {

struct ServerOptions {
    HttpServerOptions http;
    std::string dataDirectory = "zqc-data";
    bool seed = false;
    std::string seedDirectory;  ///< empty: the sample library of the source tree
    std::size_t maxUpload = DefaultMaxUpload;
    HandlerLimits handler;
    bool help = false;
    bool version = false;
};

/// The usage text: every option with its default.
std::string UsageText();

/// "zqc-server VERSION" and a line break.
std::string VersionText();

/// Reads the arguments after the program name, each option's value as the
/// next argument or after "=". Empty with a message in error when one is
/// unknown, lacks its value or has a bad one.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& arguments, std::string& error);

/// Splits "host:port" or "[v6-host]:port"; false when either is missing or
/// the port is not 0 to 65535.
bool ParseListenAddress(const std::string& text, std::string& host, std::uint16_t& port);

}  // namespace zqc::server
