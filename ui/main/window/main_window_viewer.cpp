// MainWindow: the code viewer that ButtonView opens.

#include "core/common_texts.h"
#include "ui/common/ui_services.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/main_window.h"

namespace zqc {

void MainWindow::OpenViewerWindow() {
    if (!contributions_->SelectedRow()) {
        Ui().ShowMessage(this, CommonTexts::MessageTitle(), CommonTexts::SelectAContribution(), MessageButtons::Ok);
        SetBusy(false);
        return;
    }
    // A reload may have ended the busy state while a viewer was open: the new
    // one takes its place.
    if (!children_.OpenViewer(*this, session_, [this] { SetBusy(false); })) SetBusy(false);
}

}  // namespace zqc
