/*
 * Turns a selected contribution and the user's credentials into a removal request, sends it and
 * hands back the status that ExchangeForStatus reports.
 */
#include "protocol/remove.h"

#include <chrono>

#include "protocol/transport.h"
#include "protocol/wire_format.h"

namespace zqc {

std::string BuildRemoveRequest(const SelectedContribution& selected, std::string_view user,
                               std::string_view password, const ServerConfig& server) {
    // The values go in raw because BuildQueryRequest encodes the pairs it is given; encoding them
    // here as well would turn a space's escape into an escaped escape.
    return BuildQueryRequest(server, std::string(RemovePath) + QueryMark,
                             {{RemoveXmlfileKey, selected.xmlfile},
                              {RemoveUploadfileKey, selected.hostfile},
                              {RemoveContributorKey, std::string(user)},
                              {RemovePasswordKey, std::string(password)}},
                             false);
}

RequestAnswer SendRemoveRequest(const SelectedContribution& selected, std::string_view user,
                                std::string_view password, const ServerConfig& server,
                                const platform::TcpTimeouts& timeouts) {
    return ExchangeForStatus(server, BuildRemoveRequest(selected, user, password, server), timeouts);
}

}  // namespace zqc
