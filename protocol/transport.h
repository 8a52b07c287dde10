#pragma once
// The request transport: query value encoding, query request text and the
// exchange of one HTTP/1.0 request over a connection of its own.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/tcp.h"
#include "protocol/server_config.h"

namespace zqc {

/// Percent-encodes one query value, byte by byte (space as %20, never "+").
std::string EncodeQueryValue(std::string_view value);

/// One "&key=value" pair of a query; the value is encoded when the request is built.
struct QueryPair {
    std::string_view key;  ///< without "&" and "="
    std::string value;
};

/// "POST " + path + query + " HTTP/1.0\r\n" [+ the form Content-Type line]
/// + "Host: " + host + "\r\n\r\n", each value through EncodeQueryValue.
std::string BuildQueryRequest(const ServerConfig& server, std::string_view path,
                              const std::vector<QueryPair>& pairs, bool withFormContentType);

struct ExchangeResult {
    bool notConnected = false;  ///< NotConnected: nothing was sent
    /// No byte came within timeouts.receive, or the answer was not complete
    /// within timeouts.answer; answer holds what came until then.
    bool timedOut = false;
    /// The answer reached the size limit and the rest was left unread.
    bool cut = false;
    std::string answer;  ///< the whole response, cut at a zero byte
    /// The connection ended before the answer was whole: closed before the
    /// body its Content-Length announced had come, or broken (a reset) before
    /// then or, without a length, at any point. An answer without a length
    /// that ends with an orderly close is whole.
    bool incomplete = false;
};

/// What the server answered to a request whose answer is read.
struct RequestAnswer {
    bool notConnected = false;  ///< no connection could be made; nothing was sent
    int status = 0;             ///< the answer's status code; 0 when no HTTP answer came
    bool timedOut = false;      ///< the answer did not come (whole) within the timeouts

    /// A 2xx answer.
    bool Accepted() const { return !notConnected && status >= 200 && status < 300; }
};

/// Once answer (status line, header and what came of the body) holds its
/// whole header: the size of the whole answer, header and the body its
/// Content-Length announces, or 0 when the header has no length (the close
/// ends such an answer). None while the header is not whole.
std::optional<std::uint64_t> AnnouncedAnswerSize(std::string_view answer);

/// The status code of the status line at the start of answer ("HTTP/1.x NNN
/// ..."); 0 when answer does not start with one.
int AnswerStatus(std::string_view answer);

/// The most an answer may hold; a server that sends more is cut off there, so
/// that it cannot exhaust the memory. The list of a very large library is a
/// few tens of megabytes.
inline constexpr std::size_t MaxAnswerBytes = std::size_t{256} << 20;

/// Connects to the server, sends request and gathers the answer from then on
/// until the server closes (or a receive fails, or timeouts.receive passes
/// without a byte, or timeouts.answer passes after the send, or
/// maxAnswerBytes have come), then closes.
ExchangeResult ExchangeRequest(const ServerConfig& server, std::string_view request,
                               const platform::TcpTimeouts& timeouts = {},
                               std::size_t maxAnswerBytes = MaxAnswerBytes);

/// ExchangeRequest for an answer of which only the status matters (at most
/// 64 KiB of it are read).
RequestAnswer ExchangeForStatus(const ServerConfig& server, std::string_view request,
                                const platform::TcpTimeouts& timeouts = {});

}  // namespace zqc
