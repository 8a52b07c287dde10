#pragma once
// A front end for the workflow's tests: every step written down as one line,
// the worker run at once on the calling thread.

#include <optional>
#include <string>
#include <vector>

#include "workflow/job_steps.h"

namespace zqc::test {

class RecordedSteps final : public JobSteps {
public:
    std::vector<std::string> steps;
    bool clipboardTakes = true;
    bool workerStarts = true;
    int waits = 0;  // WaitForServer calls
    std::optional<Outcome> workerOutcome;

    void ShowBusyWindow(bool hide, const std::string& text) override {
        steps.push_back(hide ? "hide busy" : "show busy: " + text);
    }
    bool SetClipboardText(const std::string& text) override {
        steps.push_back("clipboard: " + text);
        return clipboardTakes;
    }
    void PasteIntoEditor(const std::string& editorHandle) override { steps.push_back("paste: " + editorHandle); }
    void ShowMessage(const std::string& title, const std::string& text) override {
        steps.push_back("message " + title + ": " + text);
    }
    void ReloadList() override { steps.push_back("reload"); }
    void ReleaseBusy() override { steps.push_back("release busy"); }
    void WaitForServer(const std::function<void()>& exchange) override {
        ++waits;
        exchange();
    }
    bool StartWorker(std::function<Outcome(JobSteps&)> work) override {
        if (!workerStarts) return false;
        workerOutcome = work(*this);
        return true;
    }
};

}  // namespace zqc::test
