// MainWindow: the preferences window that ButtonPreferences, Ctrl+P and the
// editor's refusal open.

#include <utility>

#include "ui/common/session.h"
#include "ui/main/window/main_window.h"
#include "ui/preferences/window/preferences_window.h"

namespace zqc {

void MainWindow::OpenPreferencesWindow() {
    // The toolbar has set it already; the editor's refusal comes here without.
    SetBusy(true);
    // Another action may have ended the busy state while one was open: a new,
    // freshly filled window takes its place.
    PreferencesHooks hooks;
    hooks.saved = [this] {
        ApplyLanguage();
        SetBusy(false);
    };
    hooks.cancelled = [this] { SetBusy(false); };
    children_.OpenPreferences(*this, session_.preferences, session_.passwordStore, std::move(hooks));
}

}  // namespace zqc
