#include "protocol/transport.h"

#include <algorithm>
#include <array>
#include <memory>

namespace zqc {

namespace {

constexpr std::size_t ReceiveChunkSize = 65535;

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

}  // namespace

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
    // ends as soon as bytes are there.
    const auto deadline = timeouts.AnswerDeadline();
    const auto chunk = std::make_unique<char[]>(ReceiveChunkSize);
    for (;;) {
        if (result.answer.size() >= maxAnswerBytes) {
            result.cut = true;
            break;
        }
        const std::size_t room = std::min(ReceiveChunkSize, maxAnswerBytes - result.answer.size());
        const Connection::Received received = connection->ReceiveBefore(chunk.get(), room, deadline);
        if (received.end != Connection::ReceiveEnd::Bytes) {
            result.timedOut = received.end == Connection::ReceiveEnd::TimedOut;
            break;
        }
        result.answer.append(chunk.get(), received.count);
    }
    if (const std::size_t zero = result.answer.find('\0'); zero != std::string::npos) {
        result.answer.resize(zero);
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
    return answer;
}

}  // namespace zqc
