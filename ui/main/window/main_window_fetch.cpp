// MainWindow: the Download and Copy buttons start a fetch on a worker thread,
// whose window steps come back to the GUI thread one at a time.

#include <memory>
#include <system_error>
#include <thread>

#include "core/common_texts.h"
#include "fetch/fetch_texts.h"
#include "ui/common/session.h"
#include "ui/common/ui_services.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/gui_job_steps.h"
#include "ui/main/window/main_window.h"

namespace zqc {

void MainWindow::StartFetch(MainWindowId button) {
    const std::optional<long> row = contributions_->SelectedRow();
    const std::optional<int> index = row ? contributions_->RecordIndexOfRow(*row) : std::nullopt;
    if (!index || *index < 0 || *index >= session_.library.ContributionCount()) {
        Ui().ShowMessage(this, CommonTexts::MessageTitle(), CommonTexts::SelectAContribution(), MessageButtons::Ok);
        SetBusy(false);
        return;
    }
    const Contribution record = session_.library.Contributions[static_cast<std::size_t>(*index)];
    const FetchMode mode = button == ButtonDownload ? FetchMode::Download : FetchMode::Copy;
    FetchJob job = MakeFetchJob(mode, session_.server, session_.timeouts, record.hostfile, record.file,
                                session_.preferences.TempDir, DownloadLimitsOf(session_.preferences));
    const std::string localPath = job.localPath;
    try {
        std::thread([job = std::move(job), window = self_] {
            GuiJobSteps steps(window);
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
