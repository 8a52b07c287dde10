#pragma once
// The request log's line.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace zqc::server {

/// One line of the request log. Holds no query value and no password.
struct RequestLogEntry {
    std::string remote;
    std::string method;  ///< "-" when the request line could not be read
    std::string path;    ///< the target without its query
    int status = 0;      ///< 0 when the connection was dropped without an answer
    std::size_t bytes = 0;
    std::chrono::microseconds elapsed{0};
    std::string note;
};

/// "ERROR" for a 5xx status, "WARN" for a connection dropped without an
/// answer (status 0), "INFO" otherwise.
std::string_view LogLevel(int status);

/// "LEVEL REMOTE METHOD PATH STATUS BYTES TIME (NOTE)"; bytes
/// of the path that are not printable ASCII are written as %XX.
std::string FormatLogLine(const RequestLogEntry& entry);

}  // namespace zqc::server
