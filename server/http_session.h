#pragma once
// One client connection of the server: its requests read, handed to the
// endpoints and answered, within the limits that all connections share.

#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <string>

#include "server/connection_limits.h"
#include "server/http_server.h"
#include "server/request_handler.h"

namespace zqc::server {

// What the sessions of one server share.
struct Shared {
    RequestHandler& handler;
    const HttpServerOptions& options;
    const HttpServer::Logger& logger;
    std::string spoolDirectory;
    Slots slots{options};
    Pins pins{options};
    std::atomic<unsigned> refusing{0};
    std::atomic<unsigned> longHeaders{0};
};

/// Serves a connection accepted from peer on the calling thread's context:
/// it takes a slot (the connection waiting longest for its header may give up
/// its own) and is served, or it is refused with a 503 and logged.
void ServeConnection(boost::asio::ip::tcp::socket socket, const boost::asio::ip::tcp::endpoint& peer,
                     Shared& shared);

}  // namespace zqc::server
