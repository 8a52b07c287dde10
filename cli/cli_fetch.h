#pragma once
// zqc-cli fetch: one contribution's file into a directory, as the Download
// button does.

#include <iosfwd>
#include <optional>
#include <string>

#include "platform/tcp.h"
#include "protocol/contribution.h"
#include "protocol/server_config.h"

namespace zqc::cli {

/// Downloads hostfile (Windows-1252) into directory (as given; the current
/// directory when absent), under the name part of the file of the record of
/// library with that hostfile, else of hostfile itself. Prints the path
/// written to out; on a failure the message and its reason go to err, UTF-8.
/// Returns ExitOk, ExitFetchFailed, or ExitNotConnected when the server
/// could not be reached.
int RunFetch(const ContributionLibrary& library, const ServerConfig& server, const platform::TcpTimeouts& timeouts,
             const std::string& hostfile, const std::optional<std::string>& directory, std::ostream& out,
             std::ostream& err);

}  // namespace zqc::cli
