// MainWindow: the Download and Copy buttons start the fetch's workflow, whose
// worker hands its window steps back to the GUI thread one at a time.

#include "core/common_texts.h"
#include "fetch/fetch_job.h"
#include "ui/common/session.h"
#include "ui/common/ui_services.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/gui_job_steps.h"
#include "ui/main/window/main_window.h"
#include "workflow/fetch_contribution.h"

namespace zqc {

void MainWindow::StartFetch(MainGadget button) {
    const std::optional<long> row = contributions_->SelectedRow();
    const std::optional<int> index = row ? contributions_->RecordIndexOfRow(*row) : std::nullopt;
    if (!index || *index < 0 || *index >= session_.library.ContributionCount()) {
        Ui().ShowMessage(this, CommonTexts::MessageTitle(), CommonTexts::SelectAContribution(), MessageButtons::Ok);
        SetBusy(false);
        return;
    }
    const Contribution& record = session_.library.Contributions[static_cast<std::size_t>(*index)];
    workflow::FetchInput input;
    input.mode = button == MainGadget::ButtonDownload ? FetchMode::Download : FetchMode::Copy;
    input.hostfile = record.hostfile;
    input.file = record.file;
    input.directory = session_.preferences.TempDir;
    input.limits = DownloadLimitsOf(session_.preferences);
    GuiJobSteps steps(self_);
    const Outcome outcome = workflow::Fetch(input, AccessOf(session_), steps);
    if (outcome.kind == OutcomeKind::Started) return;
    // Without a worker nothing else would end the busy state.
    Ui().ShowMessage(this, outcome.title, outcome.text, MessageButtons::Ok);
    SetBusy(false);
}

}  // namespace zqc
