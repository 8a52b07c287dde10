#pragma once
// The upload of a new contribution's file: the multipart request around the
// file's bytes, and the worker's network and file steps, which touch no window.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tcp.h"
#include "protocol/server_config.h"

namespace zqc {

/// The boundary of the multipart body: 29 hyphens and 306262331012750.
inline constexpr std::string_view UploadBoundary = "-----------------------------306262331012750";

/// What the upload worker owns, copied when it is started.
struct UploadJob {
    std::string sourcePath;  ///< the file the user chose
    std::string copyPath;    ///< the working copy named after the hostfile (UploadCopyPath)
    ServerConfig server;
};

/// The user's profile directory with its separator, then hostfile; hostfile
/// alone (in the current directory) when the profile directory is unknown.
std::string UploadCopyPath(std::string_view hostfile);

/// The part header: Content-Disposition naming the part "file" with copyPath,
/// unchanged and unescaped, as its filename, then the octet-stream Content-Type
/// and the blank line.
std::string UploadPartHeader(std::string_view copyPath);

/// The length of the body around a file of fileSize bytes: fileSize + the
/// length of copyPath + 198.
std::uint64_t UploadContentLength(std::uint64_t fileSize, std::string_view copyPath);

/// What goes out before the file's bytes: the request line, Host,
/// Content-Type with the boundary, Content-Length, the blank line, the opening
/// boundary line and the part header.
std::string UploadRequestHead(const ServerConfig& server, std::string_view copyPath, std::uint64_t fileSize);

/// What goes out after the file's bytes: the closing boundary line, with no
/// line break after it.
std::string UploadRequestTail();

enum class UploadOutcome {
    Sent,            ///< the whole request went out and the answer was read
    CannotReadFile,  ///< the copy could not be made, opened or read to its end; the request was not completed
    NotConnected,    ///< no connection could be made; nothing was sent
    ConnectionLost,  ///< the connection broke before the whole request went out
};

struct UploadOptions {
    platform::TcpTimeouts timeouts{};
    /// The pause after each receive of the answer, so that the rest can come.
    std::chrono::milliseconds answerPause{100};
    /// The answer is never examined; past this many bytes the rest is left unread.
    std::size_t maxAnswerBytes = std::size_t{1} << 20;
};

/// The worker's steps, without windows: copies the source to the copy path
/// (replacing), connects, opens the copy, sends the head, the copy's bytes in
/// pieces and the tail, reads the answer in pieces of at most 2048 bytes with
/// a pause after each until one brings fewer, closes, and deletes the copy in
/// every outcome. Safe to run on a thread of its own.
UploadOutcome RunUpload(const UploadJob& job, const UploadOptions& options = {});

}  // namespace zqc
