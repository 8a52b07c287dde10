#include "workflow/fetch_thread.h"

#include <cstdlib>

#include "core/busy_texts.h"
#include "core/common_texts.h"
#include "fetch/download.h"
#include "fetch/fetch_texts.h"
#include "workflow/workflow_texts.h"

namespace zqc {

namespace {

std::string EditorHandle() {
    const char* value = std::getenv(EditorHandleVariable);
    return value == nullptr ? std::string() : std::string(value);
}

Outcome Told(std::string title, std::string text) {
    Outcome outcome;
    outcome.title = std::move(title);
    outcome.text = std::move(text);
    return outcome;
}

Outcome DownloadFailure(const FetchJob& job, const DownloadResult& result) {
    Outcome outcome = Told(FetchTexts::ErrorTitle(), WorkflowTexts::DownloadFailedBecause(job.localPath, result));
    outcome.kind = OutcomeKind::Failed;
    outcome.reason = WorkflowTexts::DownloadFailureReason(result);
    outcome.notConnected = result.status == DownloadStatus::NotConnected;
    return outcome;
}

Outcome DownloadIntoDirectory(const FetchJob& job, JobSteps& steps) {
    steps.ShowBusyWindow(false, BusyTexts::Loading());
    const DownloadResult result = DownloadFile(job.server, job.timeouts, job.hostfile, job.directory, job.name, job.limits);
    // The clipboard is not touched: it still holds whatever it held, text or not.
    steps.ShowBusyWindow(true, "");
    if (!result.ok()) return DownloadFailure(job, result);
    return Told(CommonTexts::MessageTitle(), FetchTexts::DownloadFinished(job.localPath));
}

Outcome CopyIntoEditor(const FetchJob& job, JobSteps& steps) {
    if (!IsTextFile(job.localPath)) {
        // Pasting would hand the editor whatever the clipboard held before.
        Outcome outcome = Told(CommonTexts::MessageTitle(), FetchTexts::NotCopyable());
        outcome.kind = OutcomeKind::BadInput;
        return outcome;
    }
    steps.ShowBusyWindow(false, BusyTexts::Loading());
    // The text is read from a working file of its own, so that a file of the
    // same name that the user downloaded earlier is neither replaced nor deleted.
    std::string text;
    const DownloadResult result = DownloadText(job.server, job.timeouts, job.hostfile, job.directory, text, job.limits);
    if (!result.ok()) {
        steps.ShowBusyWindow(true, "");
        return DownloadFailure(job, result);
    }
    // The editor takes text up to a zero byte; an empty file leaves an empty
    // clipboard, so that the editor pastes nothing rather than older text.
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    const bool copied = steps.SetClipboardText(text);
    steps.ShowBusyWindow(true, "");
    if (!copied) {
        Outcome outcome = Told(FetchTexts::ErrorTitle(), FetchTexts::ClipboardRefused());
        outcome.kind = OutcomeKind::Failed;
        return outcome;
    }
    steps.PasteIntoEditor(EditorHandle());
    return Told(CommonTexts::MessageTitle(), FetchTexts::CopyFinished());
}

}  // namespace

Outcome FetchThread(const FetchJob& job, JobSteps& steps) {
    const Outcome outcome = job.mode == FetchMode::Download ? DownloadIntoDirectory(job, steps)
                                                            : CopyIntoEditor(job, steps);
    steps.ShowMessage(outcome.title, outcome.text);
    steps.ReleaseBusy();
    return outcome;
}

}  // namespace zqc
