/*
 * Asks the server to remove a contribution, naming both its record and its stored file and giving
 * the user's name and password, and hands back the status of the answer.
 */
#include "protocol/remove.h"

#include <chrono>

#include "protocol/transport.h"

namespace zqc {

std::string BuildRemoveRequest(const SelectedContribution& selected, std::string_view user,
                               std::string_view password, const ServerConfig& server) {
    // The values go in as they are: BuildQueryRequest encodes them, and encoding them here too
    // would encode them twice.
    return BuildQueryRequest(server, "/zqc/zqcxmlremove.php?",
                             {{"xmlfile", selected.xmlfile},
                              {"uploadfile", selected.hostfile},
                              {"contributor", std::string(user)},
                              {"password", std::string(password)}},
                             false);
}

RequestAnswer SendRemoveRequest(const SelectedContribution& selected, std::string_view user,
                                std::string_view password, const ServerConfig& server,
                                const platform::TcpTimeouts& timeouts) {
    return ExchangeForStatus(server, BuildRemoveRequest(selected, user, password, server), timeouts);
}

}  // namespace zqc
