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


// An IPv6 address as written between brackets: hex digits, colons, dots (an
// embedded IPv4 tail) and a "%zone" suffix; at least two colons.
bool LooksLikeIPv6(std::string_view text) {
    std::size_t colons = 0;
    const std::size_t zone = text.find('%');
    if (zone == 0 || zone + 1 == text.size()) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (k > zone && zone != std::string_view::npos) {
            const bool zoneChar = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  c == '_' || c == '-' || c == '.';
            if (!zoneChar) return false;
            continue;
        }
        if (k == zone) continue;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (c == ':') ++colons;
        if (!hex && c != ':' && c != '.') return false;
    }
    return colons >= 2;
}

}  // namespace

std::optional<ServerConfig> ParseServerSetting(std::string_view setting) {
    const std::string_view text = TrimBlanksAndTabs(setting);
    ServerConfig server;
    std::string_view portText;
    bool hasPort = false;
    if (!text.empty() && text.front() == '[') {
        // "[address]" or "[address]:port": the brackets keep the address's
        // colons apart from the port's.
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view address = text.substr(1, close - 1);
        if (!LooksLikeIPv6(address)) return std::nullopt;
        server.host = std::string(address);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            portText = rest.substr(1);
            hasPort = true;
        }
    } else if (LooksLikeIPv6(text)) {
        // A bare IPv6 address has no room for a port: it is the whole setting.
        server.host = std::string(text);
    } else {
        const std::size_t colon = text.find(':');
        server.host = std::string(text.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = text.substr(colon + 1);
            hasPort = true;
        }
    }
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
    if (hasPort) {
        const auto port = ParsePort(portText);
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

namespace {

// An IPv6 address keeps its colons apart from the port's in brackets, in the
// Host line as in an address.
std::string BracketedHost(const ServerConfig& server) {
    return server.host.find(':') != std::string::npos ? "[" + server.host + "]" : server.host;
}

}  // namespace

std::string HostHeaderValue(const ServerConfig& server) {
    if (server.port == 80) {
        return BracketedHost(server);
    }
    return ServerAddressText(server);
}

std::string ServerAddressText(const ServerConfig& server) {
    return BracketedHost(server) + ":" + std::to_string(server.port);
}

}  // namespace zqc
