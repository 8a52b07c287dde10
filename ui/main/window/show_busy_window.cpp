// MainWindow: the busy indicator, created on first use. Kept apart so that
// what does not show the indicator links without it.

#include "ui/main/window/busy_window.h"
#include "ui/main/window/main_window.h"

namespace zqc {

void MainWindow::ShowBusyWindow(bool hide, const std::string& text) {
    if (busyWindow_ == nullptr) busyWindow_ = new BusyWindow(this);
    busyWindow_->ShowOver(*this, hide, text);
}

}  // namespace zqc
