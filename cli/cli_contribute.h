#pragma once
// zqc-cli add and remove: a new contribution with its file, and the removal of
// one, with the editor's checks and the server's answers read.

#include <iosfwd>
#include <string>

#include "cli/cli.h"
#include "protocol/save.h"
#include "protocol/server_config.h"

namespace zqc::cli {

/// A new contribution as the command line gives it.
struct NewContribution {
    EditorValues values;       ///< user left empty: the credentials' user goes in
    std::string categoryCode;  ///< a code of CategoryTable
};

/// Checks contribution as the editor's Save does (fields, then for a file the
/// 1 MiB limit and that it reads), and only then loads the list, takes the
/// stamp of now or the next one no listed contribution holds, creates the
/// record and, outside the Link category, uploads the file through a copy in
/// the private work directory, deleted in every outcome. Prints
/// "xmlfile TAB hostfile" on success. Returns ExitOk; ExitUsage for bad input
/// (nothing sent); ExitNotConnected; ExitRefused for a refusal or a failed
/// upload, with the message and the server's status on err.
int RunAdd(const NewContribution& contribution, const Credentials& credentials, const ServerConfig& server,
           const CliEnvironment& environment, std::ostream& out, std::ostream& err);

/// Removes the contribution of xmlfile (Windows-1252) found in the server's
/// list, with no question asked. Returns ExitOk; ExitNotConnected;
/// ExitRefused when the list lacks it or the server refuses (status on err).
int RunRemove(const std::string& xmlfile, const Credentials& credentials, const ServerConfig& server,
              const CliEnvironment& environment, std::ostream& err);

}  // namespace zqc::cli
