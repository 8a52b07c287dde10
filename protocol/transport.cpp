#include "protocol/transport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <optional>

#include "core/text.h"
#include "platform/memory.h"

namespace zqc {

namespace {

// The answer grows by this much at least (or by half of what it holds), and
// each receive may fill all of the room.
constexpr std::size_t ReceiveStep = std::size_t{256} << 10;
// The step within a reservation.
constexpr std::size_t ReservedStep = std::size_t{1} << 20;

/// Whether the blank line that ends the header lies in the first bytes of
/// answer; the search starts a little before from, where it ended last time.
/// headerEnd is set to the offset just past the blank line.
bool FindHeaderEnd(std::string_view answer, std::size_t from, std::size_t& headerEnd) {
    constexpr std::string_view Blank = "\r\n\r\n";
    const std::size_t at = answer.find(Blank, from >= Blank.size() ? from - (Blank.size() - 1) : 0);
    if (at == std::string_view::npos) return false;
    headerEnd = at + Blank.size();
    return true;
}

/// The value of the header's Content-Length line (name in any case, blanks
/// around the value allowed); none when there is no such line or its value is
/// not a plain decimal number.
std::optional<std::uint64_t> ContentLength(std::string_view header) {
    constexpr std::string_view Name = "Content-Length:";
    std::size_t lineStart = header.find('\n');
    while (lineStart != std::string_view::npos) {
        ++lineStart;
        const std::size_t lineEnd = std::min(header.find('\n', lineStart), header.size());
        std::string_view line = header.substr(lineStart, lineEnd - lineStart);
        if (line.size() > Name.size() && EqualsIgnoreAsciiCase(line.substr(0, Name.size()), Name)) {
            if (line.back() == '\r') line.remove_suffix(1);
            const std::string_view value = TrimBlanksAndTabs(line.substr(Name.size()));
            if (value.empty() || value.size() > 18) return std::nullopt;
            std::uint64_t length = 0;
            for (const char c : value) {
                if (c < '0' || c > '9') return std::nullopt;
                length = length * 10 + static_cast<std::uint64_t>(c - '0');
            }
            return length;
        }
        lineStart = lineEnd < header.size() ? lineEnd : std::string_view::npos;
    }
    return std::nullopt;
}

// Letters, digits, the unreserved marks and the reserved characters that do
// not delimit a query ("&", "=", "+" and "#" would cut or change the value at
// the server, so they are encoded).
constexpr std::array<bool, 256> KeptBytes = [] {
    std::array<bool, 256> kept{};
    for (int c = 'A'; c <= 'Z'; ++c) kept[static_cast<std::size_t>(c)] = true;
    for (int c = 'a'; c <= 'z'; ++c) kept[static_cast<std::size_t>(c)] = true;
    for (int c = '0'; c <= '9'; ++c) kept[static_cast<std::size_t>(c)] = true;
    for (const char c : std::string_view("-_.!~*'();/?:@$,")) kept[static_cast<unsigned char>(c)] = true;
    return kept;
}();

/// How large the answer whose header is header is reserved: its Content-Length
/// plus one byte (so that the close is seen without growing it), never beyond
/// limit. Without a length, the limit itself where address space is plenty:
/// untouched reserved pages take no memory there, so only the bytes that come
/// do. Otherwise 0, and the answer grows as it comes.
std::size_t AnswerReservation(std::string_view header, std::size_t limit) {
    if (const auto length = ContentLength(header)) {
        return *length >= limit - header.size() ? limit : header.size() + static_cast<std::size_t>(*length) + 1;
    }
    return sizeof(void*) >= 8 ? limit : 0;
}

/// Whether the body after headerEnd holds all that the header's Content-Length
/// announced; true without a length.
bool BodyWhole(std::string_view answer, std::size_t headerEnd) {
    const auto length = ContentLength(answer.substr(0, headerEnd));
    return !length || answer.size() - headerEnd >= *length;
}

/// Whether an answer whose connection ended (broken: by a reset or another
/// failure, else by the server's close) is the server's whole answer. Bytes
/// that never made a header are taken as they are when the server closed
/// after them, as an answer without a status line is.
bool AnswerEnded(std::string_view answer, bool headerSeen, std::size_t headerEnd, bool broken) {
    if (!headerSeen) return !broken;
    if (!BodyWhole(answer, headerEnd)) return false;
    return !broken || ContentLength(answer.substr(0, headerEnd)).has_value();
}

}  // namespace

std::optional<std::uint64_t> AnnouncedAnswerSize(std::string_view answer) {
    std::size_t headerEnd = 0;
    if (!FindHeaderEnd(answer, 0, headerEnd)) return std::nullopt;
    const auto length = ContentLength(answer.substr(0, headerEnd));
    return length ? headerEnd + *length : 0;
}

std::string EncodeQueryValue(std::string_view value) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (KeptBytes[byte]) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += Hex[byte >> 4];
            encoded += Hex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string BuildQueryRequest(const ServerConfig& server, std::string_view path,
                              const std::vector<QueryPair>& pairs, bool withFormContentType) {
    std::string request = "POST ";
    request += path;
    for (const QueryPair& pair : pairs) {
        request += '&';
        request += pair.key;
        request += '=';
        request += EncodeQueryValue(pair.value);
    }
    request += " HTTP/1.0\r\n";
    if (withFormContentType) {
        request += "Content-Type: application/x-www-form-urlencoded; charset=iso-8859-1\r\n";
    }
    request += "Host: " + HostHeaderValue(server) + "\r\n\r\n";
    return request;
}

ExchangeResult ExchangeRequest(const ServerConfig& server, std::string_view request,
                               const platform::TcpTimeouts& timeouts, std::size_t maxAnswerBytes) {
    using Connection = platform::TcpConnection;
    platform::StartNetwork();
    const auto connection = Connection::Open(server.host, server.port, timeouts);
    ExchangeResult result;
    if (!connection) {
        result.notConnected = true;
        return result;
    }
    // Nothing can have come back for a request that did not get through.
    if (!connection->SendAll(request)) {
        return result;
    }
    // Reading starts at once: the answer is taken as it comes, and each wait
    // ends as soon as bytes are there. The bytes go straight into the answer,
    // which is reserved whole once the header is in (see AnswerReservation),
    // so that a large answer is neither copied nor faulted in twice.
    const auto deadline = timeouts.AnswerDeadline();
    std::string& answer = result.answer;
    std::size_t filled = 0;
    std::size_t headerEnd = 0;
    bool headerSeen = false;
    std::size_t reserved = 0;
    bool brokenEnd = false;
    for (;;) {
        if (filled >= maxAnswerBytes) {
            result.cut = true;
            break;
        }
        if (filled == answer.size()) {
            // Within the reservation the answer is zero-filled a step at a
            // time, so that memory is only taken as bytes come.
            const std::size_t next = filled < reserved ? std::min(filled + ReservedStep, reserved)
                                                       : filled + std::max(ReceiveStep, filled / 2);
            answer.resize(std::min(maxAnswerBytes, next));
        }
        const Connection::Received received =
            connection->ReceiveBefore(answer.data() + filled, answer.size() - filled, deadline);
        if (received.end != Connection::ReceiveEnd::Bytes) {
            result.timedOut = received.end == Connection::ReceiveEnd::TimedOut;
            brokenEnd = received.end == Connection::ReceiveEnd::Failed;
            break;
        }
        const std::size_t before = filled;
        filled += received.count;
        if (!headerSeen) {
            headerSeen = FindHeaderEnd(std::string_view(answer.data(), filled), before, headerEnd);
            if (headerSeen) {
                reserved = AnswerReservation(std::string_view(answer.data(), headerEnd), maxAnswerBytes);
                try {
                    answer.reserve(reserved);
                    platform::PreferLargePages(answer.data(), answer.capacity());
                } catch (const std::bad_alloc&) {
                    reserved = 0;  // the answer grows as it comes, as far as memory allows
                }
            }
        }
    }
    answer.resize(filled);
    if (!result.cut && !result.timedOut) result.incomplete = !AnswerEnded(answer, headerSeen, headerEnd, brokenEnd);
    if (const std::size_t zero = answer.find('\0'); zero != std::string::npos) {
        answer.resize(zero);
    }
    return result;
}

int AnswerStatus(std::string_view answer) {
    // "HTTP/" digit "." digit, one blank, three digits, then a blank or the line's end.
    constexpr std::string_view Prefix = "HTTP/";
    if (answer.size() < 12 || answer.substr(0, Prefix.size()) != Prefix) return 0;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(answer[5]) || answer[6] != '.' || !digit(answer[7]) || answer[8] != ' ') return 0;
    if (!digit(answer[9]) || !digit(answer[10]) || !digit(answer[11])) return 0;
    if (answer.size() > 12 && answer[12] != ' ' && answer[12] != '\r' && answer[12] != '\n') return 0;
    return (answer[9] - '0') * 100 + (answer[10] - '0') * 10 + (answer[11] - '0');
}

RequestAnswer ExchangeForStatus(const ServerConfig& server, std::string_view request,
                                const platform::TcpTimeouts& timeouts) {
    const ExchangeResult result = ExchangeRequest(server, request, timeouts, std::size_t{64} << 10);
    RequestAnswer answer;
    answer.notConnected = result.notConnected;
    answer.status = AnswerStatus(result.answer);
    answer.timedOut = result.timedOut;
    return answer;
}

}  // namespace zqc
