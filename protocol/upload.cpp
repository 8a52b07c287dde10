#include "protocol/upload.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/input_file.h"
#include "platform/private_files.h"
#include "protocol/transport.h"
#include "protocol/wire_format.h"

namespace zqc {

namespace {

constexpr std::size_t AnswerPieceSize = 2048;
// Large enough to keep the connection busy, small enough that a big file is
// never held in memory whole.
constexpr std::size_t FilePieceSize = 64 * 1024;

constexpr std::string_view PartHeaderStart = "Content-Disposition: form-data; name=\"file\"; filename=\"";
constexpr std::string_view PartNameStart = "Content-Disposition: form-data; name=\"";
static_assert(PartHeaderStart.starts_with(PartNameStart) &&
                  PartHeaderStart.substr(PartNameStart.size()).starts_with(UploadPartName) &&
                  PartHeaderStart[PartNameStart.size() + UploadPartName.size()] == '"',
              "the part is named UploadPartName");
constexpr std::string_view PartHeaderEnd = "\"\r\nContent-Type: application/octet-stream\r\n\r\n";

// Whether start may be the beginning of an HTTP answer.
bool MayBeHttp(std::string_view start) {
    constexpr std::string_view Prefix = "HTTP/";
    return start.substr(0, Prefix.size()) == Prefix.substr(0, std::min(start.size(), Prefix.size()));
}

// Reads the answer so that the server sees the whole exchange through before
// the connection goes; its status line tells whether the file was taken. The
// answer is read as it comes: a short piece ends it once it is whole (its
// header, and the body its Content-Length announces; without a pause between
// receives the first piece may hold only part of it); so do the server's
// close, the time limits and the size limit. An answer that the connection's
// end or a time limit leaves unfinished tells nothing: the status is 0, as
// when nothing came.
int ReadAnswer(platform::TcpConnection& connection, const UploadOptions& options) {
    using Connection = platform::TcpConnection;
    char piece[AnswerPieceSize];
    // Enough of the answer for its header; what follows is counted, not kept.
    constexpr std::size_t KeptBytes = 8192;
    std::string kept;
    std::optional<std::uint64_t> size;  // known once the header is whole
    std::uint64_t total = 0;
    const auto deadline = options.timeouts.AnswerDeadline();
    // size 0: no length, so only the close (or a short piece) ends the answer.
    const auto whole = [&] { return size && *size > 0 && total >= *size; };
    const auto lengthless = [&] { return size == 0u; };
    for (;;) {
        const Connection::Received received = connection.ReceiveBefore(piece, sizeof piece, deadline);
        if (received.end != Connection::ReceiveEnd::Bytes) {
            // The server's close ends an answer without a length once its header is in.
            const bool ended = whole() || (lengthless() && received.end == Connection::ReceiveEnd::Closed);
            return ended ? AnswerStatus(kept) : 0;
        }
        if (kept.size() < KeptBytes) {
            kept.append(piece, std::min(received.count, KeptBytes - kept.size()));
            if (!size) size = AnnouncedAnswerSize(kept);
        }
        if (options.answerPause.count() > 0) std::this_thread::sleep_for(options.answerPause);
        total += received.count;
        // Bytes that can no longer become an HTTP answer are not waited on.
        const bool waitMore = !whole() && !lengthless() && kept.size() < KeptBytes && MayBeHttp(kept);
        if (received.count < sizeof piece && !waitMore) break;
        if (total >= options.maxAnswerBytes) break;
    }
    return whole() || lengthless() ? AnswerStatus(kept) : 0;
}

// The files CheckUploadFile found fit, by path: the upload takes the file
// that was checked, not one put in its place since.
std::mutex checkedMutex;
std::map<std::string, platform::FileIdentity> checkedFiles;

std::optional<platform::FileIdentity> CheckedIdentity(const std::string& path) {
    const std::lock_guard lock(checkedMutex);
    const auto found = checkedFiles.find(path);
    if (found == checkedFiles.end()) return std::nullopt;
    return found->second;
}

// The chosen file, opened once: when it was checked, the file that was (and
// still at most MaxUploadBytes, on its handle); a path never checked may not
// end in a link.
std::unique_ptr<platform::InputFile> OpenChosenFile(const std::string& path) {
    const std::optional<platform::FileIdentity> checked = CheckedIdentity(path);
    auto file = platform::InputFile::Open(path, checked.has_value());
    if (!file || (checked && (file->Identity() != *checked || file->Size() > MaxUploadBytes))) return nullptr;
    return file;
}

// The copy's name within its directory.
std::string CopyName(const std::string& copyPath) {
    const std::size_t separator = copyPath.find_last_of("/\\");
    return separator == std::string::npos ? copyPath : copyPath.substr(separator + 1);
}

// Every step after the copy, up to closing the connection (when connection
// goes out of scope here).
UploadOutcome SendCopy(const UploadJob& job, platform::PrivateDirectory* directory, bool copied,
                       const UploadOptions& options, int& status) {
    platform::StartNetwork();
    const auto connection = platform::TcpConnection::Open(job.server.host, job.server.port, options.timeouts);
    if (!connection) return UploadOutcome::NotConnected;

    // After a failed copy an older file may still lie at copyPath; it is not
    // the file the user chose, so it must not be sent.
    std::unique_ptr<platform::InputFile> file = copied ? directory->OpenFile(CopyName(job.copyPath)) : nullptr;
    if (!file) return UploadOutcome::CannotReadFile;

    const std::uint64_t size = file->Size();
    if (!connection->SendAll(UploadRequestHead(job.server, job.copyPath, size))) {
        return UploadOutcome::ConnectionLost;
    }
    // Exactly the announced bytes: a body that disagrees with its
    // Content-Length would be taken for another request's start or cut short.
    std::vector<char> buffer(FilePieceSize);
    for (std::uint64_t left = size; left > 0;) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        const std::ptrdiff_t got = file->Read(buffer.data(), wanted);
        if (got <= 0) return UploadOutcome::CannotReadFile;
        if (!connection->SendAll(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
            return UploadOutcome::ConnectionLost;
        }
        left -= static_cast<std::uint64_t>(got);
    }
    file.reset();
    if (!connection->SendAll(UploadRequestTail())) return UploadOutcome::ConnectionLost;

    status = ReadAnswer(*connection, options);
    return UploadOutcome::Sent;
}

}  // namespace

UploadFileCheck CheckUploadFile(const std::string& path) {
    const std::unique_ptr<platform::InputFile> file = platform::InputFile::Open(path);
    if (!file) return UploadFileCheck::Unreadable;
    if (file->Size() > MaxUploadBytes) return UploadFileCheck::TooLarge;
    const std::lock_guard lock(checkedMutex);
    checkedFiles[path] = file->Identity();
    return UploadFileCheck::Fine;
}

std::string UploadCopyPath(std::string_view hostfile) {
    // The copy must not land where others can read it, nor in the current
    // directory by accident.
    const std::string directory = platform::PrivateWorkDirectory();
    if (directory.empty()) return {};
    return directory + std::string(hostfile);
}

std::string UploadPartHeader(std::string_view copyPath) {
    std::string header(PartHeaderStart);
    header += copyPath;
    header += PartHeaderEnd;
    return header;
}

std::uint64_t UploadContentLength(std::uint64_t fileSize, std::string_view copyPath) {
    // "--" boundary CR LF, the part header, the file, CR LF "--" boundary "--".
    return fileSize + (2 + UploadBoundary.size() + 2) + PartHeaderStart.size() + copyPath.size() +
           PartHeaderEnd.size() + (4 + UploadBoundary.size() + 2);
}

std::string UploadRequestHead(const ServerConfig& server, std::string_view copyPath, std::uint64_t fileSize) {
    std::string head = "POST " + std::string(UploadPath) + " HTTP/1.0\r\n";
    head += "Host: " + HostHeaderValue(server) + "\r\n";
    head += "Content-Type: multipart/form-data; boundary=";
    head += UploadBoundary;
    head += "\r\n";
    head += "Content-Length: " + std::to_string(UploadContentLength(fileSize, copyPath)) + "\r\n";
    head += "\r\n";
    head += "--";
    head += UploadBoundary;
    head += "\r\n";
    head += UploadPartHeader(copyPath);
    return head;
}

std::string UploadRequestTail() {
    std::string tail = "\r\n--";
    tail += UploadBoundary;
    tail += "--";
    return tail;
}

UploadResult RunUpload(const UploadJob& job, const UploadOptions& options) {
    UploadResult result;
    // The directory and the chosen file are each opened once, and the copy
    // is made, sent and removed through the directory's handle.
    const std::string name = CopyName(job.copyPath);
    const std::string place = job.copyPath.substr(0, job.copyPath.size() - name.size());
    const auto directory = job.copyPath.empty() ? nullptr : platform::PrivateDirectory::OpenAt(place);
    const auto source = directory ? OpenChosenFile(job.sourcePath) : nullptr;
    const bool copied = source && directory->WriteCopy(name, *source);
    result.outcome = SendCopy(job, directory.get(), copied, options, result.status);
    if (directory) directory->Remove(name);
    return result;
}

}  // namespace zqc
