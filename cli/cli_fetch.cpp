#include "cli/cli_fetch.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli/cli.h"
#include "cli/cli_steps.h"
#include "cli/cli_texts.h"
#include "cli/cli_usage.h"
#include "core/language.h"
#include "core/text.h"
#include "fetch/download.h"
#include "fetch/fetch_job.h"
#include "fetch/fetch_texts.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "protocol/protocol_texts.h"
#include "workflow/fetch_contribution.h"
#include "workflow/workflow_texts.h"

namespace zqc::cli {

namespace {

// The exit status of a failed download, its message said: the unreachable
// server's line, or the failure naming shownPath (UTF-8 already) and reason.
int Failed(bool notConnected, const std::string& reason, const std::string& shownPath, const ServerConfig& server,
           std::ostream& err) {
    if (notConnected) {
        err << NotConnectedLine(server) << '\n';
        return ExitNotConnected;
    }
    err << Cp1252ToUtf8(FetchTexts::DownloadFailed("")) << shownPath << " (" << Cp1252ToUtf8(reason) << ")\n";
    return ExitFetchFailed;
}

}  // namespace

int RunFetch(const ContributionLibrary& library, const ServerConfig& server, const CliEnvironment& environment,
             const FetchOptions& fetch, std::ostream& out, std::ostream& err) {
    std::string name = FileNamePart(fetch.hostfile);
    for (const Contribution& record : library.Contributions) {
        if (record.hostfile == fetch.hostfile) {
            name = FileNamePart(record.file);
            break;
        }
    }
    if (name.empty()) {
        // Nothing would name the download; nothing is asked for.
        err << Cp1252ToUtf8(WorkflowTexts::NoFile()) << '\n';
        return ExitFetchFailed;
    }
    const bool toOutput = fetch.directory == StandardOutputDirectory;
    // Absolute, so that the path printed is where the file is. The directory
    // is the system's own text (from the terminal or the system); only the
    // name and the messages are the program's. The name comes from the
    // server, so its controls are written visibly.
    const std::string target = toOutput ? std::string() : platform::AbsoluteDirectoryPath(fetch.directory.value_or(""));
    const std::string shownPath = target + EscapeField(name);

    // A second fetch of another contribution whose file has the same name
    // must not silently take the place of the first.
    std::error_code error;
    if (!toOutput && !fetch.force && !name.empty() &&
        std::filesystem::symlink_status(target + name, error).type() != std::filesystem::file_type::not_found) {
        err << "zqc-cli: " << shownPath
            << Localized(" existe d\xE9j\xE0 ; --force le remplace", " exists already; --force replaces it") << '\n';
        return ExitUsage;
    }

    if (toOutput) {
        const std::string work = platform::PrivateWorkDirectory();
        if (work.empty()) {
            err << Cp1252ToUtf8(CliTexts::NoPrivateDirectory()) << '\n';
            return ExitFetchFailed;
        }
        std::string text;
        const DownloadResult result = DownloadText(server, environment.timeouts, fetch.hostfile, work, text);
        if (result.ok()) {
            if (environment.binaryOutput) environment.binaryOutput();
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            out.flush();
            return ExitOk;
        }
        return Failed(result.status == DownloadStatus::NotConnected, WorkflowTexts::DownloadFailureReason(result),
                      shownPath, server, err);
    }
    // Into a directory, as the Download button does.
    workflow::FetchInput input;
    input.hostfile = fetch.hostfile;
    input.file = name;
    input.directory = target;
    CliSteps steps;
    const Outcome started = workflow::Fetch(input, {server, environment.timeouts}, steps);
    const Outcome& outcome = steps.workerOutcome ? *steps.workerOutcome : started;
    if (outcome.kind != OutcomeKind::Done) return Failed(outcome.notConnected, outcome.reason, shownPath, server, err);
    out << shownPath << '\n';
    out.flush();
    return ExitOk;
}

}  // namespace zqc::cli
