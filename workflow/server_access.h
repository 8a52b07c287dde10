#pragma once
// Who asks and where: the server of an action and the user's credentials.

#include <string>

#include "platform/tcp.h"
#include "protocol/server_config.h"

namespace zqc {

/// The server an action talks to, with the waits it allows.
struct ServerAccess {
    ServerConfig config;
    platform::TcpTimeouts timeouts{};
};

/// The user's name and password, Windows-1252.
struct Credentials {
    std::string user;
    std::string password;
};

}  // namespace zqc
