#pragma once
// zqc-cli fetch: one contribution's file into a directory, as the Download
// button does, or onto standard output.

#include <iosfwd>
#include <optional>
#include <string>

#include "cli/cli.h"
#include "protocol/contribution.h"
#include "protocol/server_config.h"

namespace zqc::cli {

/// What fetch is asked for.
struct FetchOptions {
    std::string hostfile;                  ///< Windows-1252
    std::optional<std::string> directory;  ///< --to, as the system gave it; "-" for standard output
    bool force = false;                    ///< --force: an existing file of that name is replaced
};

/// The directory that stands for standard output.
inline constexpr std::string_view StandardOutputDirectory = "-";

/// Downloads fetch.hostfile into fetch.directory (the current directory when
/// absent), under the name part of the file of the record of library with
/// that hostfile, else of hostfile itself, and prints the path written to
/// out. Into "-", the file's bytes alone go to out (through
/// environment.binaryOutput), by way of a temporary file in the private work
/// directory. A file of that name that exists already is kept unless
/// fetch.force, and nothing is downloaded: ExitUsage. Messages go to err, UTF-8.
/// Returns ExitOk, ExitUsage, ExitFetchFailed, or ExitNotConnected when the
/// server could not be reached.
int RunFetch(const ContributionLibrary& library, const ServerConfig& server, const CliEnvironment& environment,
             const FetchOptions& fetch, std::ostream& out, std::ostream& err);

}  // namespace zqc::cli
