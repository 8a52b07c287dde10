#pragma once
// The GUI thread's side of a worker's job (fetch or upload): each step the
// worker hands over runs on the GUI thread while the worker waits for it.

#include <memory>
#include <string>

#include "fetch/fetch_thread.h"
#include "protocol/upload_thread.h"

namespace zqc {

class MainWindow;

class GuiJobSteps final : public FetchSteps, public UploadSteps {
public:
    /// window points at the main window until it goes (then steps are skipped).
    explicit GuiJobSteps(std::shared_ptr<MainWindow*> window) : window_(std::move(window)) {}

    void ShowBusyWindow(bool hide, const std::string& text) override;
    bool SetClipboardText(const std::string& text) override;
    void PasteIntoEditor(const std::string& editorHandle) override;
    void ShowMessage(const std::string& title, const std::string& text) override;
    void ReloadList() override;
    void ReleaseBusy() override;

private:
    std::shared_ptr<MainWindow*> window_;
};

}  // namespace zqc
