/*
 * Turns the command line into ServerOptions, or into a message that says which argument was
 * refused. ParseServerOptions walks the arguments once, splits off a value written after an equals
 * sign, handles the flags, and finds the other options in a chain of comparisons and in tables
 * that map a name to the field it sets. Numbers are written into the local options first and
 * checked for range afterwards; a refusal returns nothing, so a bad value never reaches the
 * caller. When an option is repeated, the last one wins.
 */
#include "server/server_options.h"

#include <charconv>
#include <cmath>
#include <map>

#include "core/version.h"

namespace zqc::server {

namespace {

// The whole text must be one number that fits the type: "12x", " 12", "+12" and the empty text
// fail, and so does "-1" for an unsigned type or 70000 for a 16-bit port. value may have changed
// even when the result is false, as "12x" stores 12 before it is refused.
template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    const auto [stop, code] = std::from_chars(text.data(), end, value);
    return code == std::errc() && stop == end && !text.empty();
}

// The options that set a number of requests per minute, and those that set
// a number of bytes, with the field each one sets.
std::map<std::string, unsigned*> Rates(HandlerLimits& limits) {
    // The map holds pointers into limits, so that object must stay in place for as long as the map
    // is used.
    return {{"--create-rate", &limits.creates.address.requests},
            {"--prefix-create-rate", &limits.creates.prefix.requests},
            {"--global-create-rate", &limits.creates.global.requests},
            {"--edit-rate", &limits.edits.address.requests}};
}

// Byte bounds need a map of their own because their fields have a different type from the request
// counts. The byte budgets of edits have no entry and keep their defaults.
std::map<std::string, std::uint64_t*> ByteBounds(HandlerLimits& limits) {
    return {{"--create-bytes", &limits.creates.address.bytes},
            {"--prefix-create-bytes", &limits.creates.prefix.bytes},
            {"--global-create-bytes", &limits.creates.global.bytes},
            {"--max-record-bytes", &limits.maxRecordBytes},
            {"--max-library-bytes", &limits.maxLibraryBytes}};
}

}  // namespace

// The defaults are written out by hand and must change together with the initial values of the
// fields. For example, 2097152 for --create-bytes is the 2u << 20 in HandlerLimits.
std::string UsageText() {
    return "usage: zqc-server [options]\n"
           "  --listen HOST:PORT   address to listen on (default 127.0.0.1:8080; port 0 picks a free one)\n"
           "  --data DIR           data directory: database and uploaded files (default ./zqc-data)\n"
           "  --seed               load the sample library once into the data directory\n"
           "  --seed-dir DIR       where the sample library is (default: share/zqc-server/seed beside bin/)\n"
           "  --max-upload BYTES   largest file an upload may carry (default 1048576)\n"
           "  --upload-window MINUTES  how long after its create a contribution takes its file (default 10)\n"
           "  --create-rate N      creates one client address may make per minute (default 60)\n"
           "  --create-bytes BYTES  record bytes one address may create per minute (default 2097152)\n"
           "  --prefix-create-rate N  creates one network (/24, /64) may make per minute (default 120)\n"
           "  --prefix-create-bytes BYTES  record bytes one network may create per minute (default 4194304)\n"
           "  --global-create-rate N  creates all clients may make per minute (default 1200)\n"
           "  --global-create-bytes BYTES  record bytes all clients may create per minute (default 67108864)\n"
           "  --edit-rate N        updates one address may make per minute, twice that per network (default 60)\n"
           "  --max-record-bytes BYTES  largest contribution, fields and separators (default 131072)\n"
           "  --max-library-bytes BYTES  largest list answer (default 201326592)\n"
           "  --max-contributions N  most contributions the library may hold (default 100000)\n"
           "  --threads N          size of the thread pool (default 8)\n"
           "  --timeout SECONDS    how long a client may stay silent while sending (default 5)\n"
           "  --request-timeout SECONDS  grace of a request: after it, it must keep coming at the floor rate (default 30)\n"
           "  --floor-rate BYTES   bytes per second a request must come at after its grace (default 2048)\n"
           "  --write-timeout SECONDS  grace of an answer: after it, the client must read at the write floor (default 30)\n"
           "  --write-floor-rate BYTES  bytes per second an answer must be read at after its grace (default 16384)\n"
           "  --pinned-bytes-per-address BYTES  memory answers on their way to one address may hold (default 67108864)\n"
           "  --pinned-bytes-per-prefix BYTES  the same for one network (default 268435456)\n"
           "  --pinned-bytes BYTES  the same for all clients (default 2147483648)\n"
           "  --pinned-page-bytes BYTES  memory view pages on their way may hold (default 67108864)\n"
           "  --max-connections N  most connections open at once; one more gets 503 (default 256)\n"
           "  --max-connections-per-address N  most connections one address may hold (default 64)\n"
           "  --max-connections-per-prefix N  most connections one network (/24, /64) may hold (default 128)\n"
           "  --reserved-connections N  slots kept for requests whose header is in (default 32, at most an eighth)\n"
           "  --version            print the version and stop\n"
           "  --help               print this text and stop\n"
           "Each option with a value may also be written --option=value.\n";
}

std::string VersionText() { return "zqc-server " + std::string(ProgramVersion) + "\n"; }

bool ParseListenAddress(const std::string& text, std::string& host, std::uint16_t& port) {
    // The last colon is the one before the port, since an IPv6 address has colons of its own.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        // Brackets are only for IPv6, so "[localhost]:80" is refused.
        if (host.find(':') == std::string::npos) return false;
    } else if (host.find_first_of("[]:") != std::string::npos) {
        // An IPv6 address goes in brackets, so that its port is not read from it.
        return false;
    }
    // There is no implied host: ":8080" is refused rather than read as all addresses.
    if (host.empty()) return false;
    // The 16-bit type of port sets the upper bound, so 65536 fails. 0 passes and asks for a free
    // port.
    return ParseNumber(text.substr(colon + 1), port);
}

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& arguments, std::string& error) {
    ServerOptions options;
    // The result converts to an empty ServerOptions optional, so each check can set the message
    // and return in one statement.
    const auto refuse = [&error](std::string message) {
        error = std::move(message);
        return std::nullopt;
    };
    // Takes fractions of a second: 2.5 gives 2500 milliseconds.
    const auto seconds = [](const std::string& value, std::chrono::milliseconds& result) {
        double number = 0;
        // Written as a negated comparison so that "nan", which from_chars accepts for a double, is
        // refused as well. "inf" fails the upper bound.
        if (!ParseNumber(value, number) || !(number > 0) || number > 3600) return false;
        // Rounding up keeps a tiny value from becoming a timeout of zero: 0.0004 seconds gives 1
        // millisecond.
        result = std::chrono::milliseconds(static_cast<long long>(std::ceil(number * 1000)));
        return true;
    };
    // The tables point into options, which is why they are built after it and used only within
    // this function.
    const auto rates = Rates(options.handler);
    const auto byteBounds = ByteBounds(options.handler);
    const std::map<std::string, std::uint64_t*> httpBytes = {
        {"--floor-rate", &options.http.floorRate},
        {"--write-floor-rate", &options.http.writeFloorRate},
        {"--pinned-bytes-per-address", &options.http.pinnedBytesPerAddress},
        {"--pinned-bytes-per-prefix", &options.http.pinnedBytesPerPrefix},
        {"--pinned-bytes", &options.http.pinnedBytes},
        {"--pinned-page-bytes", &options.http.pinnedPageBytes}};
    // These fields are std::size_t and share one upper bound, so they are kept apart from the byte
    // rates above.
    const std::map<std::string, std::size_t*> shares = {
        {"--max-connections-per-address", &options.http.maxConnectionsPerAddress},
        {"--max-connections-per-prefix", &options.http.maxConnectionsPerPrefix},
        {"--reserved-connections", &options.http.reservedConnections}};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        // The first equals sign divides the argument, so "--data=a=b" gives the value a=b.
        if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            // The value is copied before name is cut, because both come from the same string.
            inlineValue = name.substr(equals + 1);
            name.resize(equals);
        }
        // Flags are handled before a value is fetched, otherwise "--seed" would swallow the
        // argument after it.
        const bool flag = name == "--help" || name == "-h" || name == "--version" || name == "--seed";
        if (flag) {
            if (inlineValue) return refuse(name + " takes no value");
            if (name == "--seed") {
                options.seed = true;
            } else if (name == "--version") {
                // Help and version are only noted here. Parsing goes on, so a bad argument after
                // them is still refused.
                options.version = true;
            } else {
                options.help = true;
            }
            continue;
        }
        if (!name.starts_with("--")) return refuse("unknown argument: " + name);
        // An empty value written as "--data=" counts as given here, and it's left to each option
        // to accept or refuse it.
        if (!inlineValue && i + 1 >= arguments.size()) return refuse(name + " needs a value");
        // Moving i forward consumes the value, so the loop doesn't read it again as an option. The
        // next argument is taken as it stands, even if it begins with dashes.
        const std::string value = inlineValue ? *inlineValue : arguments[++i];
        if (name == "--listen") {
            if (!ParseListenAddress(value, options.http.host, options.http.port)) {
                return refuse("--listen wants HOST:PORT or [IPv6]:PORT, got " + value);
            }
        } else if (name == "--data") {
            if (value.empty()) return refuse("--data wants a directory");
            options.dataDirectory = value;
        } else if (name == "--seed-dir") {
            options.seedDirectory = value;
        } else if (name == "--max-upload") {
            // The bound itself is allowed: 1073741824 passes and one more byte is refused.
            if (!ParseNumber(value, options.maxUpload) || options.maxUpload > (std::size_t{1} << 30)) {
                return refuse("--max-upload wants a number of bytes up to 1 GiB, got " + value);
            }
        } else if (name == "--upload-window") {
            unsigned minutes = 0;
            // Seven days are 10080 minutes. Zero is accepted, unlike for the timeouts.
            if (!ParseNumber(value, minutes) || minutes > 7 * 24 * 60) {
                return refuse("--upload-window wants minutes from 0 to 10080, got " + value);
            }
            options.handler.uploadWindow = std::chrono::minutes(minutes);
        } else if (const auto rate = rates.find(name); rate != rates.end()) {
            // The number lands in the field the table points to, so a new rate needs only a table
            // entry and its line in the usage text.
            if (!ParseNumber(value, *rate->second) || *rate->second < 1) {
                return refuse(name + " wants a number of requests per minute above 0, got " + value);
            }
            // The network's edit budget has no option of its own and follows the address:
            // "--edit-rate 100" sets it to 200. Left at its default of 120, it would hold back a
            // single address given a higher rate.
            if (name == "--edit-rate") options.handler.edits.prefix.requests = 2 * options.handler.edits.address.requests;
        } else if (const auto bytes = byteBounds.find(name); bytes != byteBounds.end()) {
            if (!ParseNumber(value, *bytes->second) || *bytes->second < 1) {
                return refuse(name + " wants a number of bytes above 0, got " + value);
            }
        } else if (name == "--max-contributions") {
            // Only the form of the number is checked, so 0 passes here.
            if (!ParseNumber(value, options.handler.maxContributions)) {
                return refuse("--max-contributions wants a number, got " + value);
            }
        } else if (name == "--threads") {
            if (!ParseNumber(value, options.http.threads) || options.http.threads < 1 || options.http.threads > 256) {
                return refuse("--threads wants 1 to 256, got " + value);
            }
        } else if (name == "--timeout") {
            if (!seconds(value, options.http.readTimeout)) {
                return refuse("--timeout wants seconds above 0 and up to 3600, got " + value);
            }
        } else if (name == "--write-timeout") {
            if (!seconds(value, options.http.writeTimeout)) {
                return refuse("--write-timeout wants seconds above 0 and up to 3600, got " + value);
            }
        } else if (const auto httpBytesOption = httpBytes.find(name); httpBytesOption != httpBytes.end()) {
            if (!ParseNumber(value, *httpBytesOption->second) || *httpBytesOption->second < 1) {
                return refuse(name + " wants a number of bytes above 0, got " + value);
            }
        } else if (name == "--request-timeout") {
            if (!seconds(value, options.http.requestTimeout)) {
                return refuse("--request-timeout wants seconds above 0 and up to 3600, got " + value);
            }
        } else if (const auto share = shares.find(name); share != shares.end()) {
            // Zero is allowed for --reserved-connections alone, as a server may keep no slots
            // back, while a limit of zero connections per address or network would admit nobody.
            if (!ParseNumber(value, *share->second) || *share->second > 1'000'000 ||
                (*share->second < 1 && name != "--reserved-connections")) {
                return refuse(name + " wants a number of connections up to 1000000, got " + value);
            }
        } else if (name == "--max-connections") {
            if (!ParseNumber(value, options.http.maxConnections) || options.http.maxConnections < 1 ||
                options.http.maxConnections > 1'000'000) {
                return refuse("--max-connections wants 1 to 1000000, got " + value);
            }
        } else {
            return refuse("unknown argument: " + name);
        }
    }
    // Each option has been checked by itself. How values relate, such as the reserved slots to the
    // number of connections, isn't compared in this function.
    return options;
}

}  // namespace zqc::server
