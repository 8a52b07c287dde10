#include "protocol/list.h"

#include <chrono>
#include <future>
#include <system_error>
#include <utility>

#include "protocol/protocol_texts.h"
#include "protocol/transport.h"

namespace zqc {

std::string BuildListRequest(const ServerConfig& server) {
    return BuildQueryRequest(server, std::string(ListPath) + QueryMark, {{VersionKey, std::string(ListQueryVersion)}}, true);
}

ListLoadOutcome CheckListExchange(const ExchangeResult& exchange) {
    ListLoadOutcome outcome;
    if (exchange.notConnected) {
        outcome.result = ListLoadResult::NotConnected;
        return outcome;
    }
    // What the server said about itself comes first: an error page that also
    // came late or long is still the server's error.
    outcome.status = AnswerStatus(exchange.answer);
    if (outcome.status != 0 && (outcome.status < 200 || outcome.status > 299)) {
        outcome.result = ListLoadResult::ErrorStatus;
    } else if (exchange.timedOut) {
        outcome.result = ListLoadResult::TimedOut;
    } else if (exchange.incomplete) {
        // Part of a library would look whole to the user.
        outcome.result = ListLoadResult::Incomplete;
    } else if (exchange.cut || ListRecordCount(exchange.answer) > MaxListRecords) {
        // A library cut short would look whole to the user.
        outcome.result = ListLoadResult::TooLarge;
    }
    return outcome;
}

std::string ListLoadFailureText(const ListLoadOutcome& outcome, const ServerConfig& server) {
    const std::string name = HostHeaderValue(server);
    switch (outcome.result) {
        case ListLoadResult::Loaded: return {};
        case ListLoadResult::NotConnected: return ProtocolTexts::NotConnectedTo(server);
        case ListLoadResult::TimedOut: return ProtocolTexts::ListTimedOut(name);
        case ListLoadResult::ErrorStatus: return ProtocolTexts::ListErrorStatus(name, outcome.status);
        case ListLoadResult::TooLarge: return ProtocolTexts::ListTooLarge(name);
        case ListLoadResult::Incomplete: return ProtocolTexts::ListIncomplete(name);
    }
    return {};
}

std::future<ExchangeResult> StartListExchange(const ServerConfig& server, const platform::TcpTimeouts& timeouts) {
    auto exchange = [server, timeouts] { return ExchangeRequest(server, BuildListRequest(server), timeouts); };
    try {
        return std::async(std::launch::async, exchange);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, exchange);
    }
}

bool ExchangeAnswered(const std::future<ExchangeResult>& started) {
    return started.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

ListLoadOutcome LoadContributionList(ContributionLibrary& library, const ServerConfig& server,
                                     const platform::TcpTimeouts& timeouts) {
    // The counts are zero from here on, even when the load fails.
    ResetCounts(library);
    ExchangeResult exchange = ExchangeRequest(server, BuildListRequest(server), timeouts);
    // Counted before the parse, so that an answer with too many records
    // leaves the library as it was.
    const ListLoadOutcome outcome = CheckListExchange(exchange);
    if (outcome == ListLoadResult::Loaded) ApplyListAnswer(library, std::move(exchange.answer));
    return outcome;
}

}  // namespace zqc
