#include "fetch/download.h"

#include <chrono>
#include <cstdint>
#include <algorithm>
#include <memory>
#include <vector>

#include "fetch/download_answer.h"
#include "fetch/fetch_job.h"
#include "platform/file_replace.h"
#include "platform/input_file.h"
#include "platform/paths.h"

namespace zqc {

namespace {

// Large receives keep the per-call cost small against the copy to the file.
constexpr std::size_t ReceiveBufferSize = 256 * 1024;

// What DownloadText's temporary file is named after; the file itself gets a
// hidden, suffixed name, so it never meets a downloaded file.
constexpr const char* TextTemporaryName = "zqc-text";

// A name that stays inside the download directory: one path element, no
// separator of any system, no drive or stream colon.
bool IsPlainName(const std::string& name) {
    constexpr std::string_view forbidden("\\/:\0", 4);
    return !name.empty() && name != "." && name != ".." && name.find_first_of(forbidden) == std::string::npos;
}

DownloadResult ResultOf(DownloadStatus status, const DownloadAnswerParser& parser) {
    DownloadResult result;
    result.status = status;
    result.httpStatus = parser.Status();
    result.bodyBytes = parser.BodyBytes();
    return result;
}

// Sends the request and reads the answer, handing the body to file (created
// in target's directory at the first body byte, or at the end for an empty
// body). On Ok the file is whole and closed, not yet committed.
DownloadResult Exchange(const ServerConfig& server, const platform::TcpTimeouts& timeouts, std::string_view hostfile,
                        const std::string& target, const DownloadLimits& limits,
                        std::unique_ptr<platform::ReplacementFile>& file) {
    const std::uint64_t maxBytes = limits.maxBytes;
    DownloadAnswerParser parser;
    platform::StartNetwork();
    const auto connection = platform::TcpConnection::Open(server.host, server.port, timeouts);
    if (!connection) return ResultOf(DownloadStatus::NotConnected, parser);
    if (!connection->SendAll(BuildDownloadRequest(server, hostfile))) return ResultOf(DownloadStatus::NoAnswer, parser);

    DownloadStatus refusal = DownloadStatus::Ok;  // why the sink stopped the parse
    const DownloadAnswerParser::BodySink sink = [&](std::string_view bytes) {
        // The body of an error answer is not the file.
        if (!parser.Succeeded()) {
            refusal = DownloadStatus::HttpError;
            return false;
        }
        // Refused before the file is made when the header announced too much.
        const bool announcedTooMuch =
            parser.Framing() == BodyFraming::ContentLength && parser.ContentLength() > maxBytes;
        if (announcedTooMuch || bytes.size() > maxBytes - parser.BodyBytes()) {
            refusal = DownloadStatus::TooLarge;
            return false;
        }
        if (!file) file = platform::ReplacementFile::Create(target);
        if (!file || !file->Write(bytes)) {
            refusal = DownloadStatus::FileError;
            return false;
        }
        return true;
    };

    // The whole answer has a limit too, so that a server that trickles its
    // bytes cannot hold the download for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::max(limits.total, std::chrono::milliseconds{0});
    using ReceiveEnd = platform::TcpConnection::ReceiveEnd;
    std::vector<char> buffer(ReceiveBufferSize);
    for (;;) {
        const auto received = connection->ReceiveBefore(buffer.data(), buffer.size(), deadline);
        if (received.end == ReceiveEnd::TimedOut || received.end == ReceiveEnd::Failed) {
            // The server stalled past a time limit, or the connection broke.
            return ResultOf(parser.state() == DownloadAnswerParser::State::Head ? DownloadStatus::NoAnswer
                                                                                : DownloadStatus::Cut,
                          parser);
        }
        if (received.end == ReceiveEnd::Closed) {
            if (!parser.AnyInput()) return ResultOf(DownloadStatus::NoAnswer, parser);
            parser.EndOfInput();
        } else if (!parser.Feed(std::string_view(buffer.data(), received.count), sink)) {
            return ResultOf(refusal, parser);
        }

        const DownloadAnswerParser::State state = parser.state();
        if (state == DownloadAnswerParser::State::Broken) return ResultOf(DownloadStatus::BadAnswer, parser);
        if (state == DownloadAnswerParser::State::Head) continue;
        if (!parser.Succeeded()) return ResultOf(DownloadStatus::HttpError, parser);
        if (parser.Framing() == BodyFraming::ContentLength && parser.ContentLength() > maxBytes) {
            return ResultOf(DownloadStatus::TooLarge, parser);
        }
        if (state == DownloadAnswerParser::State::Cut) return ResultOf(DownloadStatus::Cut, parser);
        if (state == DownloadAnswerParser::State::Complete) break;
    }

    if (!file) file = platform::ReplacementFile::Create(target);
    if (!file || !file->Close()) return ResultOf(DownloadStatus::FileError, parser);
    return ResultOf(DownloadStatus::Ok, parser);
}

}  // namespace

std::string BuildDownloadRequest(const ServerConfig& server, std::string_view hostfile) {
    return "GET " + FetchTarget(server, hostfile) +
           " HTTP/1.1\r\n"
           "Accept: */*\r\n"
           "Host: " +
           HostHeaderValue(server) +
           "\r\n"
           "Connection: close\r\n"
           "\r\n";
}

DownloadResult DownloadFile(const ServerConfig& server, const platform::TcpTimeouts& timeouts,
                            std::string_view hostfile, const std::string& directory, const std::string& name,
                            const DownloadLimits& limits) {
    // Never a path relative to the current directory, nor outside directory.
    if (!IsPlainName(name) || !platform::IsDirectoryWithSeparator(directory)) {
        DownloadResult result;
        result.status = DownloadStatus::BadTarget;
        return result;
    }
    std::unique_ptr<platform::ReplacementFile> file;
    DownloadResult result = Exchange(server, timeouts, hostfile, directory + name, limits, file);
    if (result.ok() && !file->Commit()) result.status = DownloadStatus::FileError;
    return result;
}

DownloadResult DownloadText(const ServerConfig& server, const platform::TcpTimeouts& timeouts,
                            std::string_view hostfile, const std::string& directory, std::string& text,
                            const DownloadLimits& limits) {
    text.clear();
    if (!platform::IsDirectoryWithSeparator(directory)) {
        DownloadResult result;
        result.status = DownloadStatus::BadTarget;
        return result;
    }
    // Never committed: the temporary file goes with the object.
    std::unique_ptr<platform::ReplacementFile> file;
    DownloadResult result = Exchange(server, timeouts, hostfile, directory + TextTemporaryName, limits, file);
    if (result.ok() && !platform::ReadWholeFile(file->TemporaryPath(), text)) {
        text.clear();
        result.status = DownloadStatus::FileError;
    }
    return result;
}

}  // namespace zqc
