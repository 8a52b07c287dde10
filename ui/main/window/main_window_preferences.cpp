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
    if (preferencesWindow_ != nullptr) std::exchange(preferencesWindow_, nullptr)->Discard();
    PreferencesHooks hooks;
    hooks.saved = [this] {
        preferencesWindow_ = nullptr;
        ApplyLanguage();
        SetBusy(false);
    };
    hooks.cancelled = [this] {
        preferencesWindow_ = nullptr;
        SetBusy(false);
    };
    preferencesWindow_ = new PreferencesWindow(this, session_.preferences, session_.passwordStore, std::move(hooks));
}

}  // namespace zqc
