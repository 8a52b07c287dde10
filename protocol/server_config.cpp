#include "protocol/server_config.h"

#include "core/text.h"

namespace zqc {

namespace {

/// The port written as decimal digits only, from 1 to 65535.
std::optional<std::uint16_t> ParsePort(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 65535) {
            return std::nullopt;
        }
    }
    if (value == 0) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<ServerConfig> ParseServerSetting(std::string_view setting) {
    const std::string_view text = TrimBlanksAndTabs(setting);
    const std::size_t colon = text.find(':');
    ServerConfig server;
    server.host = std::string(text.substr(0, colon));
    if (server.host.empty()) {
        return std::nullopt;
    }
    // The host goes into the request's Host line: a blank or a line break would
    // end that line early and let the rest pass for headers of its own.
    for (const char c : server.host) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == '\x7F') {
            return std::nullopt;
        }
    }
    if (colon != std::string_view::npos) {
        const auto port = ParsePort(text.substr(colon + 1));
        if (!port) {
            return std::nullopt;
        }
        server.port = *port;
    }
    return server;
}

ServerSetting ChooseServerSetting(const std::optional<std::string>& commandLine,
                                  const std::optional<std::string>& variable,
                                  const std::optional<std::string>& preferences) {
    if (commandLine) return {*commandLine, ServerSettingSource::CommandLine};
    if (variable) return {*variable, ServerSettingSource::Variable};
    if (preferences) return {*preferences, ServerSettingSource::Preferences};
    return {"localhost", ServerSettingSource::Default};
}

std::string HostHeaderValue(const ServerConfig& server) {
    if (server.port == 80) {
        return server.host;
    }
    return server.host + ":" + std::to_string(server.port);
}

}  // namespace zqc
