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

/// The largest file a contribution may carry (the form's "Max 1Mo").
inline constexpr std::uint64_t MaxUploadBytes = 1'048'576;

enum class UploadFileCheck { Fine, TooLarge, Unreadable };

/// Whether the file at path can be uploaded: a regular file that opens for
/// reading and holds at most MaxUploadBytes.
UploadFileCheck CheckUploadFile(const std::string& path);

/// The user's private working directory (platform::PrivateWorkDirectory: on
/// POSIX $XDG_CACHE_HOME/zqc/, default ~/.cache/zqc/, mode 0700; on Windows the
/// profile directory), then hostfile. Empty when no such directory can be had.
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
    /// A pause after each receive of the answer (none: the answer is read as it comes).
    std::chrono::milliseconds answerPause{0};
    /// The answer is never examined; past this many bytes the rest is left unread.
    std::size_t maxAnswerBytes = std::size_t{1} << 20;
};

/// How an upload ended, with the server's status when the answer was read.
struct UploadResult {
    UploadOutcome outcome = UploadOutcome::NotConnected;
    int status = 0;  ///< the answer's status code (Sent only); 0 when no HTTP answer came

    /// The file went out whole and the server answered 2xx.
    bool Accepted() const { return outcome == UploadOutcome::Sent && status >= 200 && status < 300; }
};

/// The worker's steps, without windows: opens the copy's directory once
/// (PrivateDirectory) and the source once (the file CheckUploadFile checked
/// at that path, if it did, still within the size limit; else a path whose
/// last part is no link), copies it into the copy's place (replacing, made
/// readable by the user only from the start), connects, opens the copy, sends the head, the copy's bytes in
/// pieces and the tail, reads the answer in pieces of at most 2048 bytes with
/// a pause after each until one brings fewer, closes, and deletes the copy in
/// every outcome. Safe to run on a thread of its own.
/// The copy is readable by the user only (0600 on POSIX).
UploadResult RunUpload(const UploadJob& job, const UploadOptions& options = {});

}  // namespace zqc
