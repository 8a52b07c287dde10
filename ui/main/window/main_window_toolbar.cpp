// MainWindow: the toolbar's one table, from which its buttons get their
// pictures, tips, names, actions and enabled state (the construction, the
// names and the bindings read it where the other gadgets get theirs).

#include "ui/main/main_texts.h"
#include "ui/main/window/main_window.h"

namespace zqc {

const std::array<MainWindow::ToolbarButton, 7>& MainWindow::Toolbar() {
    static const std::array<ToolbarButton, 7> table = {{
        {MainGadget::ButtonNew, IconId::New, MainTexts::ButtonNewTip, false,
         [](MainWindow& window) { window.OpenEditorWindow(EditorMode::New); }},
        {MainGadget::ButtonView, IconId::View, MainTexts::ButtonViewTip, true,
         [](MainWindow& window) { window.OpenViewerWindow(); }},
        {MainGadget::ButtonEdit, IconId::Edit, MainTexts::ButtonEditTip, true,
         [](MainWindow& window) { window.OpenEditorWindow(EditorMode::Edit); }},
        {MainGadget::ButtonDelete, IconId::Delete, MainTexts::ButtonDeleteTip, true,
         [](MainWindow& window) { window.RemoveContribution(); }},
        {MainGadget::ButtonCopy, IconId::Copy, MainTexts::ButtonCopyTip, true,
         [](MainWindow& window) { window.StartFetch(MainGadget::ButtonCopy); }},
        {MainGadget::ButtonDownload, IconId::Download, MainTexts::ButtonDownloadTip, true,
         [](MainWindow& window) { window.StartFetch(MainGadget::ButtonDownload); }},
        {MainGadget::ButtonPreferences, IconId::Preferences, MainTexts::ButtonPreferencesTip, false,
         [](MainWindow& window) { window.OpenPreferencesWindow(); }},
    }};
    return table;
}

void MainWindow::EnableToolbar(bool enabled, bool rowSelected) {
    for (const ToolbarButton& button : Toolbar()) {
        Gadget(button.gadget)->Enable(enabled && (rowSelected || !button.needsRow));
    }
}

}  // namespace zqc
