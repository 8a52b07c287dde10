/*
 * Turns a Download or Copy request into a FetchJob and hands it to a worker, after stopping a
 * record whose file has no name part. The returned outcome tells only whether the worker started;
 * how the fetch went is told by FetchThread.
 */
#include "workflow/fetch_contribution.h"

#include <filesystem>

#include "core/common_texts.h"
#include "fetch/fetch_texts.h"
#include "workflow/fetch_thread.h"
#include "workflow/workflow_texts.h"

namespace zqc::workflow {

std::string WithSeparator(std::string_view directory) {
    constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    std::string kept(directory);
    // An empty directory gets no separator, since a lone one would name the root.
    if (!kept.empty() && kept.back() != '/' && kept.back() != separator) kept += separator;
    return kept;
}

Outcome Fetch(const FetchInput& input, const ServerAccess& server, JobSteps& steps) {
    Outcome outcome;
    if (FileNamePart(input.file).empty()) {
        // Nothing would name the download: the directory itself would be its path.
        outcome.kind = OutcomeKind::BadInput;
        outcome.title = CommonTexts::MessageTitle();
        outcome.text = WorkflowTexts::NoFile();
        return outcome;
    }
    FetchJob job = MakeFetchJob(input.mode, server.config, server.timeouts, input.hostfile, input.file,
                                WithSeparator(input.directory), input.limits);
    // The closure owns the job, because the worker may still run after this call has returned and
    // input is gone.
    if (steps.StartWorker([job = std::move(job)](JobSteps& worker) { return FetchThread(job, worker); })) {
        outcome.kind = OutcomeKind::Started;
        return outcome;
    }
    outcome.kind = OutcomeKind::Failed;
    outcome.title = FetchTexts::ErrorTitle();
    outcome.text = WorkflowTexts::WorkerNotStarted();
    return outcome;
}

}  // namespace zqc::workflow
