#pragma once
// What a user action asks of the front end that runs it: the window's steps
// (busy indicator, clipboard, paste, message, list reload, end of the busy
// state), the wait for the server, and a worker for the long part.

#include <functional>
#include <string>

#include "workflow/outcome.h"

namespace zqc {

/// A front end's side of an action. The window's steps, when a worker calls
/// them, return once they have been carried out (ShowMessage: once the box is
/// dismissed).
class JobSteps {
public:
    virtual ~JobSteps() = default;
    virtual void ShowBusyWindow(bool hide, const std::string& text) = 0;
    /// False when the clipboard refused the text.
    virtual bool SetClipboardText(const std::string& text) = 0;
    virtual void PasteIntoEditor(const std::string& editorHandle) = 0;
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
    /// LoadContributionList.
    virtual void ReloadList() = 0;
    /// SetBusy(false) and the focus to the contribution list.
    virtual void ReleaseBusy() = 0;

    /// Runs exchange, a request to the server, while the user waits for it.
    virtual void WaitForServer(const std::function<void()>& exchange) = 0;
    /// Hands work to a worker of its own, with the steps that worker calls;
    /// false when no worker could be started (work has not run). What work
    /// returns is what it told.
    virtual bool StartWorker(std::function<Outcome(JobSteps&)> work) = 0;
};

}  // namespace zqc
