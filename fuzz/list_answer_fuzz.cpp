// Any bytes as the answer of a list exchange, with any of its endings: the
// status reading, the body framing, the record count and the verdict on the
// load must agree with rules written here independently of the code.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/language.h"
#include "fuzz/list_body_oracle.h"
#include "protocol/list.h"
#include "protocol/transport.h"

namespace {

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// "HTTP/" digit "." digit, a blank, three digits, then a blank, CR, LF or the end.
int ExpectedStatus(std::string_view answer) {
    if (answer.size() < 12 || answer.substr(0, 5) != "HTTP/") return 0;
    if (!Digit(answer[5]) || answer[6] != '.' || !Digit(answer[7]) || answer[8] != ' ') return 0;
    if (!Digit(answer[9]) || !Digit(answer[10]) || !Digit(answer[11])) return 0;
    if (answer.size() > 12 && answer[12] != ' ' && answer[12] != '\r' && answer[12] != '\n') return 0;
    return std::stoi(std::string(answer.substr(9, 3)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte says how the exchange ended; the rest is the answer.
    zqc::ExchangeResult exchange;
    exchange.notConnected = (data[0] & 1) != 0;
    exchange.timedOut = (data[0] & 2) != 0;
    exchange.cut = (data[0] & 4) != 0;
    exchange.incomplete = (data[0] & 8) != 0;
    if (!exchange.notConnected) exchange.answer.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string_view answer(exchange.answer);

    const int status = zqc::AnswerStatus(answer);
    Require(status == ExpectedStatus(answer), "status of the status line");
    Require(status >= 0 && status <= 999, "status range");

    const std::string_view body = zqc::fuzz::ExpectedListBody(answer);
    const auto records = static_cast<std::size_t>(std::count(body.begin(), body.end(), zqc::RecordSeparator));
    Require(zqc::ListRecordCount(answer) == records, "one record per separator in the body");

    const zqc::ListLoadOutcome outcome = zqc::CheckListExchange(exchange);
    zqc::ListLoadResult expected = zqc::ListLoadResult::Loaded;
    if (exchange.notConnected) {
        expected = zqc::ListLoadResult::NotConnected;
    } else if (status != 0 && (status < 200 || status > 299)) {
        expected = zqc::ListLoadResult::ErrorStatus;
    } else if (exchange.timedOut) {
        expected = zqc::ListLoadResult::TimedOut;
    } else if (exchange.incomplete) {
        expected = zqc::ListLoadResult::Incomplete;
    } else if (exchange.cut || records > zqc::MaxListRecords) {
        expected = zqc::ListLoadResult::TooLarge;
    }
    Require(outcome.result == expected, "verdict on the load");
    Require(exchange.notConnected || outcome.status == status, "status of the outcome");

    zqc::SetCurrentLanguage(size % 2 == 0 ? zqc::LanguageFrench : zqc::LanguageEnglish);
    zqc::ServerConfig server;
    server.host = "fuzz.invalid";
    server.port = 8080;
    const std::string text = zqc::ListLoadFailureText(outcome, server);
    Require(text.empty() == (outcome.result == zqc::ListLoadResult::Loaded), "a message for every failure");
    const bool named = text.find("fuzz.invalid:8080") != std::string::npos;
    Require(named == (outcome.result != zqc::ListLoadResult::Loaded), "the server named in every failure");
    return 0;
}
