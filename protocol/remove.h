#pragma once
// The removal of a contribution from the server.

#include <string>
#include <string_view>

#include "platform/tcp.h"
#include "protocol/contribution.h"
#include "protocol/server_config.h"
#include "protocol/transport.h"

namespace zqc {

/// The removal request: POST /zqc/zqcxmlremove.php? with xmlfile, uploadfile
/// (the hostfile), contributor (user) and password, each value encoded, then
/// the Host line; no Content-Type line.
std::string BuildRemoveRequest(const SelectedContribution& selected, std::string_view user,
                               std::string_view password, const ServerConfig& server);

/// Exchanges BuildRemoveRequest without a wait before reading and reports the
/// answer's status.
RequestAnswer SendRemoveRequest(const SelectedContribution& selected, std::string_view user, std::string_view password,
                       const ServerConfig& server, const platform::TcpTimeouts& timeouts = {});

}  // namespace zqc
