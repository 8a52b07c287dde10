#pragma once
// PreferencesWindow: user, password, download directory, language and list
// length, written to the preferences file on Save.

#include <wx/frame.h>

#include <functional>

namespace zqc {

class PasswordStore;
struct Preferences;

/// What the window asks of its owner once it has closed.
struct PreferencesHooks {
    /// After a Save that wrote the file and read it back: the owner applies
    /// the language and ends the busy state.
    std::function<void()> saved;
    /// After Cancel or the close box: the owner ends the busy state.
    std::function<void()> cancelled;
};

class PreferencesWindow final : public wxFrame {
public:
    /// OpenPreferencesWindow's steps 2 to 4: opens at owner's outer top-left
    /// corner + (180, 80), inner 480 x 300, filled from preferences, the focus
    /// in EditPrefUser. preferences and store (the default store when null)
    /// must outlive the window.
    PreferencesWindow(wxWindow* owner, Preferences& preferences, PasswordStore* store, PreferencesHooks hooks);
    ~PreferencesWindow() override;

    /// ButtonChooseTempDir.
    void ChooseTempDir();
    /// ButtonPrefSave: writes, closes, reads back, then the saved hook. A file
    /// that cannot be written is told and the window stays open.
    void SavePreferences();
    /// ButtonPrefCancel and the close box: closes, nothing written, then the
    /// cancelled hook.
    void ClosePreferencesWindow();
    /// Closes at once: nothing written, no hook.
    void Discard();

private:
    Preferences& preferences_;
    PasswordStore* store_;
    PreferencesHooks hooks_;
};

}  // namespace zqc
