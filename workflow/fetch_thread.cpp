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

void DownloadIntoDirectory(const FetchJob& job, JobSteps& steps) {
    steps.ShowBusyWindow(false, BusyTexts::Loading());
    const DownloadResult result = DownloadFile(job.server, job.timeouts, job.hostfile, job.directory, job.name, job.limits);
    // The clipboard is not touched: it still holds whatever it held, text or not.
    steps.ShowBusyWindow(true, "");
    if (result.ok()) {
        steps.ShowMessage(CommonTexts::MessageTitle(), FetchTexts::DownloadFinished(job.localPath));
    } else {
        steps.ShowMessage(FetchTexts::ErrorTitle(), WorkflowTexts::DownloadFailedBecause(job.localPath, result));
    }
}

void CopyIntoEditor(const FetchJob& job, JobSteps& steps) {
    if (!IsTextFile(job.localPath)) {
        // Pasting would hand the editor whatever the clipboard held before.
        steps.ShowMessage(CommonTexts::MessageTitle(), FetchTexts::NotCopyable());
        return;
    }
    steps.ShowBusyWindow(false, BusyTexts::Loading());
    // The text is read from a working file of its own, so that a file of the
    // same name that the user downloaded earlier is neither replaced nor deleted.
    std::string text;
    const DownloadResult result = DownloadText(job.server, job.timeouts, job.hostfile, job.directory, text, job.limits);
    if (!result.ok()) {
        steps.ShowBusyWindow(true, "");
        steps.ShowMessage(FetchTexts::ErrorTitle(), WorkflowTexts::DownloadFailedBecause(job.localPath, result));
        return;
    }
    // The editor takes text up to a zero byte; an empty file leaves an empty
    // clipboard, so that the editor pastes nothing rather than older text.
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    const bool copied = steps.SetClipboardText(text);
    steps.ShowBusyWindow(true, "");
    if (!copied) {
        steps.ShowMessage(FetchTexts::ErrorTitle(), FetchTexts::ClipboardRefused());
        return;
    }
    steps.PasteIntoEditor(EditorHandle());
    steps.ShowMessage(CommonTexts::MessageTitle(), FetchTexts::CopyFinished());
}

}  // namespace

void FetchThread(const FetchJob& job, JobSteps& steps) {
    if (job.mode == FetchMode::Download) {
        DownloadIntoDirectory(job, steps);
    } else {
        CopyIntoEditor(job, steps);
    }
    steps.ReleaseBusy();
}

}  // namespace zqc
