#pragma once
// The terminal's side of a user action: no window to show anything in, the
// worker's part run at once, and its end kept for the exit status.

#include <optional>

#include "workflow/job_steps.h"

namespace zqc::cli {

class CliSteps final : public JobSteps {
public:
    // The terminal reports the action's outcome itself, once it has ended.
    void ShowBusyWindow(bool, const std::string&) override {}
    bool SetClipboardText(const std::string&) override { return false; }
    void PasteIntoEditor(const std::string&) override {}
    void ShowMessage(const std::string&, const std::string&) override {}
    void ReloadList() override {}
    void ReleaseBusy() override {}

    void WaitForServer(const std::function<void()>& exchange) override { exchange(); }
    bool StartWorker(std::function<Outcome(JobSteps&)> work) override {
        workerOutcome = work(*this);
        return true;
    }

    /// What the worker's part ended with, once it has run.
    std::optional<Outcome> workerOutcome;
};

}  // namespace zqc::cli
