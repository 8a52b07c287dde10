#include "ui/main/window/gui_job_steps.h"

#include <future>

#include "ui/common/session.h"
#include "ui/common/ui_services.h"
#include "ui/main/window/main_window.h"
#include "ui/main/window/server_wait.h"

namespace zqc {

namespace {

// Runs step on the GUI thread and waits until it has run. Once the main
// window is gone the program is ending: the step is skipped, and a step the
// toolkit drops unrun no longer holds the worker.
template <typename Step>
void OnGuiThread(const std::shared_ptr<MainWindow*>& window, Step step) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    Ui().RunOnGuiThread([&step, window, done] {
        if (*window != nullptr) step(**window);
        done->set_value();
    });
    try {
        ran.get();
    } catch (const std::future_error&) {
    }
}

}  // namespace

ServerAccess AccessOf(const Session& session) { return {session.server, session.timeouts}; }

Credentials CredentialsOf(const Session& session) {
    return {session.preferences.User, session.preferences.Password};
}

void GuiJobSteps::ShowBusyWindow(bool hide, const std::string& text) {
    OnGuiThread(window_, [&](MainWindow& window) { window.ShowBusyWindow(hide, text); });
}

bool GuiJobSteps::SetClipboardText(const std::string& text) {
    bool set = false;
    OnGuiThread(window_, [&](MainWindow&) { set = Ui().SetClipboardText(text); });
    return set;
}

void GuiJobSteps::PasteIntoEditor(const std::string& editorHandle) {
    OnGuiThread(window_, [&](MainWindow&) { Ui().PasteIntoEditor(editorHandle); });
}

void GuiJobSteps::ShowMessage(const std::string& title, const std::string& text) {
    OnGuiThread(window_, [&](MainWindow& window) { Ui().ShowMessage(&window, title, text, MessageButtons::Ok); });
}

void GuiJobSteps::ReloadList() {
    OnGuiThread(window_, [this](MainWindow& window) {
        window.LoadContributionList();
        if (!savedXmlfile_->empty()) window.ShowSavedContribution(*savedXmlfile_);
    });
}

void GuiJobSteps::ReleaseBusy() {
    OnGuiThread(window_, [](MainWindow& window) { window.EndJob(); });
}

void GuiJobSteps::WaitForServer(const std::function<void()>& exchange) {
    if (*window_ != nullptr) {
        zqc::WaitForServer(**window_, exchange);
    } else {
        exchange();
    }
}

bool GuiJobSteps::StartWorker(std::function<Outcome(JobSteps&)> work) {
    return Ui().StartThread([work = std::move(work), steps = *this]() mutable { work(steps); });
}

}  // namespace zqc
