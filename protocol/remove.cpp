#include "protocol/remove.h"

#include <chrono>

#include "protocol/transport.h"

namespace zqc {

std::string BuildRemoveRequest(const SelectedContribution& selected, std::string_view user,
                               std::string_view password, const ServerConfig& server) {
    return BuildQueryRequest(server, "/zqc/zqcxmlremove.php?",
                             {{"xmlfile", selected.xmlfile},
                              {"uploadfile", selected.hostfile},
                              {"contributor", std::string(user)},
                              {"password", std::string(password)}},
                             false);
}

bool SendRemoveRequest(const SelectedContribution& selected, std::string_view user, std::string_view password,
                       const ServerConfig& server, const platform::TcpTimeouts& timeouts) {
    const ExchangeResult result = ExchangeRequest(server, BuildRemoveRequest(selected, user, password, server),
                                                  std::chrono::milliseconds{0}, timeouts);
    return !result.notConnected;
}

}  // namespace zqc
