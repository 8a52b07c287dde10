#include "server/server_options.h"

#include <charconv>
#include <cmath>

namespace zqc::server {

namespace {

template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    const auto [stop, code] = std::from_chars(text.data(), end, value);
    return code == std::errc() && stop == end && !text.empty();
}

}  // namespace

std::string UsageText() {
    return "usage: zqc-server [options]\n"
           "  --listen HOST:PORT   address to listen on (default 127.0.0.1:8080; port 0 picks a free one)\n"
           "  --data DIR           data directory: database and uploaded files (default ./zqc-data)\n"
           "  --seed               load the sample library once into the data directory\n"
           "  --seed-dir DIR       where the sample library is (default: the one of the source tree)\n"
           "  --max-upload BYTES   largest file an upload may carry (default 1048576)\n"
           "  --upload-window MINUTES  how long after its create a contribution takes its file (default 10)\n"
           "  --create-rate N      creates one client address may make per minute (default 60)\n"
           "  --max-contributions N  most contributions the library may hold (default 100000)\n"
           "  --threads N          size of the thread pool (default 8)\n"
           "  --timeout SECONDS    how long a client may stay silent while sending (default 5)\n";
}

bool ParseListenAddress(const std::string& text, std::string& host, std::uint16_t& port) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) return false;
    return ParseNumber(text.substr(colon + 1), port);
}

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& arguments, std::string& error) {
    ServerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--seed") {
            options.seed = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = name.starts_with("--") ? name + " needs a value" : "unknown argument: " + name;
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        if (name == "--listen") {
            if (!ParseListenAddress(value, options.http.host, options.http.port)) {
                error = "--listen wants HOST:PORT, got " + value;
                return std::nullopt;
            }
        } else if (name == "--data") {
            if (value.empty()) {
                error = "--data wants a directory";
                return std::nullopt;
            }
            options.dataDirectory = value;
        } else if (name == "--seed-dir") {
            options.seedDirectory = value;
        } else if (name == "--max-upload") {
            if (!ParseNumber(value, options.maxUpload) || options.maxUpload > (std::size_t{1} << 30)) {
                error = "--max-upload wants a number of bytes up to 1 GiB, got " + value;
                return std::nullopt;
            }
        } else if (name == "--upload-window") {
            unsigned minutes = 0;
            if (!ParseNumber(value, minutes) || minutes > 7 * 24 * 60) {
                error = "--upload-window wants minutes from 0 to 10080, got " + value;
                return std::nullopt;
            }
            options.handler.uploadWindow = std::chrono::minutes(minutes);
        } else if (name == "--create-rate") {
            if (!ParseNumber(value, options.handler.createRate) || options.handler.createRate < 1) {
                error = "--create-rate wants a number of creates per minute above 0, got " + value;
                return std::nullopt;
            }
        } else if (name == "--max-contributions") {
            if (!ParseNumber(value, options.handler.maxContributions)) {
                error = "--max-contributions wants a number, got " + value;
                return std::nullopt;
            }
        } else if (name == "--threads") {
            if (!ParseNumber(value, options.http.threads) || options.http.threads < 1 || options.http.threads > 256) {
                error = "--threads wants 1 to 256, got " + value;
                return std::nullopt;
            }
        } else if (name == "--timeout") {
            double seconds = 0;
            if (!ParseNumber(value, seconds) || !(seconds > 0) || seconds > 3600) {
                error = "--timeout wants seconds above 0 and up to 3600, got " + value;
                return std::nullopt;
            }
            options.http.readTimeout = std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
        } else {
            error = "unknown argument: " + name;
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace zqc::server
