#include "protocol/list.h"
#include "protocol/transport.h"

namespace zqc {

std::string BuildListRequest(const ServerConfig& server) {
    return BuildQueryRequest(server, "/zqc/zqcxmllist.php?", {{"version", "118"}}, true);
}

ListLoadResult LoadContributionList(ContributionLibrary& library, const ServerConfig& server,
                                    const platform::TcpTimeouts& timeouts) {
    // The counts are zero from here on, even when the server cannot be reached.
    ResetCounts(library);
    const ExchangeResult exchange =
        ExchangeRequest(server, BuildListRequest(server), ListWaitBeforeReading, timeouts);
    if (exchange.notConnected) {
        return ListLoadResult::NotConnected;
    }
    ApplyListAnswer(library, exchange.answer);
    return ListLoadResult::Loaded;
}

}  // namespace zqc
