#pragma once
// PreferencesWindow: user, password, download directory, language and list
// length, written to the preferences file on Save.

#include <wx/frame.h>

#include <functional>
#include <vector>

#include "ui/preferences/window/preferences_layout.h"

class wxButton;
class wxChoice;
class wxPanel;
class wxTextCtrl;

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

    // For tests.
    /// The inner area that holds the gadgets (as large as the window's).
    wxPanel& content() const { return *content_; }
    wxTextCtrl& userField() const { return *user_; }
    wxTextCtrl& passwordField() const { return *password_; }
    wxTextCtrl& tempDirField() const { return *tempDir_; }
    wxChoice& languageCombo() const { return *language_; }
    wxTextCtrl& postShowField() const { return *postShow_; }

private:
    /// The gadgets of PreferencesGadgetTable, filled from the preferences.
    void BuildGadgets();
    wxWindow& Gadget(PreferencesWindowId id) const { return *gadgets_[id - LabelPrefUser]; }
    void BindEvents();
    /// Closes without a hook; false when the window was already closing.
    bool CloseOnce();

    Preferences& preferences_;
    PasswordStore* store_;
    PreferencesHooks hooks_;
    wxPanel* content_ = nullptr;
    std::vector<wxWindow*> gadgets_;  // in the order of PreferencesGadgetTable
    wxTextCtrl* user_ = nullptr;
    wxTextCtrl* password_ = nullptr;
    wxTextCtrl* tempDir_ = nullptr;
    wxButton* chooseTempDir_ = nullptr;
    wxChoice* language_ = nullptr;
    wxTextCtrl* postShow_ = nullptr;
    wxButton* save_ = nullptr;
    wxButton* cancel_ = nullptr;
    bool closing_ = false;
};

}  // namespace zqc
