// MainWindow: saving the editor's contribution, its upload, and the removal.

#include "ui/main/window/main_window.h"

namespace zqc {

// Placeholders until the save and removal are wired.
void MainWindow::SaveContribution(EditorWindow&) {}
void MainWindow::RemoveContribution() { SetBusy(false); }

}  // namespace zqc
