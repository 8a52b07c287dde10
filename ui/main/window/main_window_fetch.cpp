// MainWindow: the Download and Copy buttons start a fetch on a worker thread,
// whose window steps come back to the GUI thread one at a time.

#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "core/common_texts.h"
#include "fetch/fetch_texts.h"
#include "fetch/fetch_thread.h"
#include "ui/common/session.h"
#include "ui/common/ui_services.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/main_window.h"

namespace zqc {

namespace {

class GuiFetchSteps final : public FetchSteps {
public:
    explicit GuiFetchSteps(std::shared_ptr<MainWindow*> window) : window_(std::move(window)) {}

    void ShowBusyWindow(bool hide, const std::string& text) override {
        OnGuiThread([&](MainWindow& window) { window.ShowBusyWindow(hide, text); });
    }
    bool SetClipboardText(const std::string& text) override {
        bool set = false;
        OnGuiThread([&](MainWindow&) { set = Ui().SetClipboardText(text); });
        return set;
    }
    void PasteIntoEditor(const std::string& editorHandle) override {
        OnGuiThread([&](MainWindow&) { Ui().PasteIntoEditor(editorHandle); });
    }
    void ShowMessage(const std::string& title, const std::string& text) override {
        OnGuiThread([&](MainWindow& window) { Ui().ShowMessage(&window, title, text, MessageButtons::Ok); });
    }
    void ReleaseBusy() override {
        OnGuiThread([](MainWindow& window) { window.SetBusy(false); });
    }

private:
    // Runs step on the GUI thread and waits until it has run. Once the main
    // window is gone the program is ending: the step is skipped, and a step
    // the toolkit drops unrun no longer holds the worker.
    template <typename Step>
    void OnGuiThread(Step step) {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> ran = done->get_future();
        Ui().RunOnGuiThread([&step, window = window_, done] {
            if (*window != nullptr) step(**window);
            done->set_value();
        });
        try {
            ran.get();
        } catch (const std::future_error&) {
        }
    }

    std::shared_ptr<MainWindow*> window_;
};

}  // namespace

void MainWindow::StartFetch(MainWindowId button) {
    const std::optional<long> row = contributions_->SelectedRow();
    const std::optional<int> index = row ? contributions_->RecordIndexOfRow(*row) : std::nullopt;
    if (!index || *index < 0 || *index >= session_.library.ContributionCount()) {
        Ui().ShowMessage(this, CommonTexts::MessageTitle(), CommonTexts::SelectAContribution(), MessageButtons::Ok);
        SetBusy(false);
        return;
    }
    const Contribution& record = session_.library.Contributions[static_cast<std::size_t>(*index)];
    const FetchMode mode = button == ButtonDownload ? FetchMode::Download : FetchMode::Copy;
    FetchJob job = MakeFetchJob(mode, session_.server, session_.timeouts, record.hostfile, record.file,
                                session_.preferences.TempDir);
    const std::string localPath = job.localPath;
    try {
        std::thread([job = std::move(job), window = self_] {
            GuiFetchSteps steps(window);
            FetchThread(job, steps);
        }).detach();
    } catch (const std::system_error&) {
        // Without a worker nothing else would end the busy state.
        Ui().ShowMessage(this, FetchTexts::ErrorTitle(), FetchTexts::DownloadFailed(localPath),
                         MessageButtons::Ok);
        SetBusy(false);
    }
}

}  // namespace zqc
