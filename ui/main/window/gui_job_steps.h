#pragma once
// The window's side of a user action: the wait for the server and the start
// of a worker on the GUI thread; for the worker, each window step it hands
// over runs on the GUI thread while it waits.

#include <memory>
#include <string>

#include "workflow/job_steps.h"
#include "workflow/server_access.h"

namespace zqc {

class MainWindow;
struct Session;

/// The session's server and the user's credentials, as the workflows take them.
ServerAccess AccessOf(const Session& session);
Credentials CredentialsOf(const Session& session);

class GuiJobSteps final : public JobSteps {
public:
    /// window points at the main window until it goes (then steps are skipped).
    explicit GuiJobSteps(std::shared_ptr<MainWindow*> window)
        : window_(std::move(window)), savedXmlfile_(std::make_shared<std::string>()) {}

    /// The worker's reload selects the row of xmlfile (GUI thread only; the
    /// worker's steps reach the window after this handler has returned).
    void SelectAfterReload(std::string xmlfile) { *savedXmlfile_ = std::move(xmlfile); }

    // A worker's steps.
    void ShowBusyWindow(bool hide, const std::string& text) override;
    bool SetClipboardText(const std::string& text) override;
    void PasteIntoEditor(const std::string& editorHandle) override;
    void ShowMessage(const std::string& title, const std::string& text) override;
    void ReloadList() override;
    void ReleaseBusy() override;

    // The GUI thread's.
    void WaitForServer(const std::function<void()>& exchange) override;
    bool StartWorker(std::function<Outcome(JobSteps&)> work) override;

private:
    std::shared_ptr<MainWindow*> window_;
    std::shared_ptr<std::string> savedXmlfile_;
};

}  // namespace zqc
