#pragma once
// The HTTP front of the server: accepts connections, reads each request with
// bounded waits and sizes, hands it to the RequestHandler and writes the answer.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/log_line.h"
#include "server/request_handler.h"

namespace zqc::server {

struct HttpServerOptions {
    std::string host = "127.0.0.1";  ///< an address, or a name that resolves to one
    std::uint16_t port = 8080;  ///< 0 lets the system pick a free one
    unsigned threads = 8;       ///< threads, each with its own share of the connections
    /// How long a client may stay silent while it sends its request; it is
    /// dropped after it.
    std::chrono::milliseconds readTimeout{5000};
    /// The grace of a request: how long it may take to come, header and body
    /// together, before it must keep coming at floorRate (a request of n
    /// bytes has requestTimeout + n / floorRate).
    std::chrono::milliseconds requestTimeout{30000};
    /// Bytes per second a request must come at after its grace.
    std::uint64_t floorRate = 2048;
    /// The grace of an answer: after it, the client must read it at
    /// writeFloorRate or be dropped.
    std::chrono::milliseconds writeTimeout{30000};
    std::uint64_t writeFloorRate = 16 * 1024;
    /// Bytes that answers on their way may hold, counted once per buffer:
    /// per address, per network, for all clients, and for view pages. An
    /// answer beyond gets 503 with Retry-After; the only answer of an address
    /// or network always goes.
    std::uint64_t pinnedBytesPerAddress = std::uint64_t{64} << 20;
    std::uint64_t pinnedBytesPerPrefix = std::uint64_t{256} << 20;
    std::uint64_t pinnedBytes = std::uint64_t{2} << 30;
    std::uint64_t pinnedPageBytes = std::uint64_t{64} << 20;
    /// The most a request line and its header lines may hold together.
    std::size_t headerLimit = 64 * 1024;
    /// The longest target a create may have (its values travel in the query);
    /// its other header lines keep headerLimit.
    std::size_t createTargetLimit = std::size_t{1} << 20;
    /// The most connections open at once; one more gets 503 and is closed,
    /// unless a connection that has sent no request header yet gives up its
    /// slot (the one that waited longest).
    std::size_t maxConnections = 256;
    /// The most one client address, and one network (/24, /64), may hold.
    std::size_t maxConnectionsPerAddress = 64;
    std::size_t maxConnectionsPerPrefix = 128;
    /// Slots that connections without a complete request header never take
    /// (at most an eighth of maxConnections).
    std::size_t reservedConnections = 32;
    /// Where request bodies are spooled while they arrive; empty: the system's
    /// temporary directory.
    std::string spoolDirectory;
};

class HttpServer {
public:
    using Logger = std::function<void(const RequestLogEntry&)>;

    /// A server of handler's endpoints; logger gets one entry per request.
    HttpServer(RequestHandler& handler, HttpServerOptions options, Logger logger);
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();

    /// Binds and listens on the options' address (a name is resolved, its
    /// first address taken); false with a message in error when the address
    /// is invalid or cannot be bound.
    bool Bind(std::string& error);

    /// The bound address as "host:port" (the port the system picked for 0).
    std::string BoundAddress() const;

    /// Serves on the thread pool until Stop, or SIGINT or SIGTERM when
    /// stopOnSignals; returns when every pool thread has ended.
    void Run(bool stopOnSignals);

    /// Ends Run; safe from any thread.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zqc::server
