#pragma once
// What the protocol tests share: server settings, short time limits and the
// fixture files beside this header.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/tcp.h"
#include "protocol/server_config.h"

namespace zqc {

/// Short enough for a test, loose enough for a loaded machine.
inline const platform::TcpTimeouts Quick{std::chrono::milliseconds(300), std::chrono::milliseconds(1000)};

/// The loopback server on port.
inline ServerConfig Loopback(std::uint16_t port) {
    ServerConfig server;
    server.host = "127.0.0.1";
    server.port = port;
    return server;
}

/// A named host on port 80, for requests that are only built.
inline ServerConfig Zorqa() {
    ServerConfig server;
    server.host = "zorqa.example";
    return server;
}

/// The bytes of protocol/tests/fixtures/name.
inline std::string ReadFixture(const std::string& name) {
    const auto path = std::filesystem::path(__FILE__).parent_path() / "fixtures" / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace zqc
