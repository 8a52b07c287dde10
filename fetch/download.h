#pragma once
// The HTTP/1.1 download of a stored contribution file.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tcp.h"
#include "protocol/server_config.h"

namespace zqc {

enum class DownloadStatus {
    Ok,            ///< a 2xx answer whose whole body arrived
    BadTarget,     ///< no usable place to write: empty name, empty or missing directory
    NotConnected,  ///< the server could not be reached; nothing was sent
    NoAnswer,      ///< the request could not be sent, or no answer came in time
    BadAnswer,     ///< what came back is not an HTTP answer, or its framing is broken
    HttpError,     ///< an answer with a status other than 2xx (redirections included)
    Cut,           ///< the body ended or stalled before it was whole
    TooLarge,      ///< the body is larger than allowed
    FileError,     ///< the file could not be written, renamed or read
};

struct DownloadResult {
    DownloadStatus status = DownloadStatus::NoAnswer;
    int httpStatus = 0;         ///< the answer's status code, 0 when none came
    std::uint64_t bodyBytes = 0;

    bool ok() const { return status == DownloadStatus::Ok; }
};

/// The bounds of one download, so that a server cannot make it endless or
/// as large as the disk.
struct DownloadLimits {
    /// The largest body taken: sixteen times the largest file the server stores.
    std::uint64_t maxBytes = std::uint64_t{16} << 20;
    /// How long the whole answer may take from the request on: a 1 MiB file at
    /// 8 KiB/s still comes whole.
    std::chrono::milliseconds total{150'000};
};

/// The request, line by line with CR LF: "GET " + FetchTarget + " HTTP/1.1",
/// "Accept: */*", "Host: " + HostHeaderValue, "Connection: close", empty line.
std::string BuildDownloadRequest(const ServerConfig& server, std::string_view hostfile);

/// Downloads hostfile into directory + name. The body goes to a temporary file
/// in directory and is renamed over the target only once it is whole; on any
/// failure no new file is left and an older file of that name is untouched.
/// A body announced or found larger than limits.maxBytes is TooLarge; one not
/// whole within limits.total is Cut (NoAnswer when its header had not come).
/// timeouts.answer plays no part: limits.total bounds the whole answer.
DownloadResult DownloadFile(const ServerConfig& server, const platform::TcpTimeouts& timeouts,
                            std::string_view hostfile, const std::string& directory, const std::string& name,
                            const DownloadLimits& limits = {});

/// Downloads hostfile into a temporary file in directory, reads it into text
/// and removes it again, within limits as DownloadFile. No other file of
/// directory is written or removed.
DownloadResult DownloadText(const ServerConfig& server, const platform::TcpTimeouts& timeouts,
                            std::string_view hostfile, const std::string& directory, std::string& text,
                            const DownloadLimits& limits = {});

}  // namespace zqc
