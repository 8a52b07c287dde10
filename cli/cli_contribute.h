#pragma once
// zqc-cli add and remove: a new contribution with its file, and the removal of
// one, with the editor's checks and the server's answers read.

#include <array>
#include <iosfwd>
#include <optional>
#include <string>

#include "cli/cli.h"
#include "protocol/save.h"
#include "protocol/server_config.h"

namespace zqc::cli {

/// A new contribution as the command line gives it.
struct NewContribution {
    ContributionForm values;       ///< user left empty: the credentials' user goes in
    std::string categoryCode;  ///< a code of CategoryTable
};

/// What add's options give, each only when given; texts in Windows-1252.
struct ContributionChanges {
    std::optional<std::string> sdescription;
    std::optional<std::string> ldescription;
    std::optional<std::string> link;
    std::optional<std::string> tags;
    std::optional<std::string> zqversion;     ///< one of ZorqaVersions
    std::optional<std::string> categoryCode;  ///< a code of CategoryTable
    std::optional<std::array<bool, 3>> systems;  ///< windows, linux, mac
    std::optional<std::string> filePath;      ///< as the system gave it
    std::optional<std::string> file;          ///< its name part
};

/// The Link category takes no file, tags or systems, as its form does: the
/// refusal (UTF-8) when changes give one for categoryCode Link.
std::optional<std::string> CheckLinkRule(const std::string& categoryCode, const ContributionChanges& changes);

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

/// Changes the contribution of xmlfile (Windows-1252) found in the server's
/// list as the editor's Edit does: the form as it opens on the record
/// (EditorStartOf) with changes put in, the same checks and the same request
/// with the credentials' password. It must be one's own, as the window's Edit
/// button is on only for the contributor with the record's password. A
/// change to the Link category clears the systems, as the form does. A new
/// file (checked before anything is sent) is uploaded once the record is
/// saved, and the record is saved again with the file's name once the server
/// has taken it (a server may refuse to replace a stored file: the record then
/// keeps naming the one it holds). Prints "xmlfile TAB hostfile". Returns ExitOk;
/// ExitUsage for bad input (nothing sent but the list request); ExitNotConnected;
/// ExitRefused when the list lacks it, it is someone else's, or the server refuses.
int RunEdit(const std::string& xmlfile, const ContributionChanges& changes, const Credentials& credentials,
            const ServerConfig& server, const CliEnvironment& environment, std::ostream& out, std::ostream& err);

/// Removes the contribution of xmlfile (Windows-1252) found in the server's
/// list, with no question asked. Returns ExitOk; ExitNotConnected;
/// ExitRefused when the list lacks it or the server refuses (status on err).
int RunRemove(const std::string& xmlfile, const Credentials& credentials, const ServerConfig& server,
              const CliEnvironment& environment, std::ostream& err);

}  // namespace zqc::cli
