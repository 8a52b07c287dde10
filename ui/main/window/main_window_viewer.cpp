// MainWindow: the code viewer that ButtonView opens.

#include "core/common_texts.h"
#include "ui/common/ui_services.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/main_window.h"
#include "ui/viewer/window/viewer_opener.h"
#include "ui/viewer/window/viewer_window.h"

namespace zqc {

void MainWindow::OpenViewerWindow() {
    if (!contributions_->SelectedRow()) {
        Ui().ShowMessage(this, CommonTexts::MessageTitle(), CommonTexts::SelectAContribution(), MessageButtons::Ok);
        SetBusy(false);
        return;
    }
    // A reload may have ended the busy state while a viewer was open: the new
    // one takes its place.
    if (viewer_ != nullptr) ReplaceViewer(*viewer_);
    viewer_ = OpenViewer(this, session_, [this] {
        viewer_ = nullptr;
        SetBusy(false);
    });
    if (viewer_ == nullptr) SetBusy(false);
}

}  // namespace zqc
