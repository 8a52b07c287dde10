// MainWindow: the contribution editor that ButtonNew and ButtonEdit open.

#include <utility>

#include "core/common_texts.h"
#include "ui/common/session.h"
#include "ui/common/ui_services.h"
#include "ui/editor/editor_texts.h"
#include "ui/editor/window/editor_window.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/main_window.h"

namespace zqc {

void MainWindow::OpenEditorWindow(EditorMode mode) {
    SetBusy(true);
    if (mode == EditorMode::Edit && !contributions_->SelectedRow()) {
        Ui().ShowMessage(this, CommonTexts::MessageTitle(), CommonTexts::SelectAContribution(), MessageButtons::Ok);
        SetBusy(false);
        return;
    }
    const Preferences& preferences = session_.preferences;
    if (preferences.User.empty() || preferences.Password.empty()) {
        // The preferences window ends the busy state when it closes.
        Ui().ShowMessage(this, EditorTexts::MissingUserTitle(), EditorTexts::MissingUser(), MessageButtons::Ok);
        OpenPreferencesWindow();
        return;
    }
    // A reload may have released the busy state while an editor is open:
    // the new form replaces it once the old one has let go of what it holds.
    if (AskToLeaveEditor() != EditorLeave::Gone) return;

    EditorHooks hooks;
    hooks.save = [this](EditorWindow& editor) { SaveContribution(editor); };
    hooks.closedWithoutSaving = [this] { SetBusy(false); };
    children_.OpenEditor(*this, mode, preferences.User, session_.selected, std::move(hooks));
}

}  // namespace zqc
