#pragma once
// The main window's child windows: at most one contribution editor, one
// preferences window and one code viewer, each forgotten as it closes.

#include <wx/window.h>
#include <wx/weakref.h>

#include <functional>
#include <string>

#include "ui/editor/window/editor_window.h"
#include "ui/preferences/window/preferences_window.h"

namespace zqc {

struct Session;
class ViewerWindow;

class ChildWindows {
public:
    ChildWindows() = default;
    // The open windows' hooks point at it.
    ChildWindows(const ChildWindows&) = delete;
    ChildWindows& operator=(const ChildWindows&) = delete;

    /// The open window of each kind, or null.
    EditorWindow* editor() const { return editor_; }
    PreferencesWindow* preferences() const { return preferences_; }
    ViewerWindow* viewer() const { return viewer_; }

    /// Opens an editor over owner; it is forgotten before its
    /// closedWithoutSaving hook runs.
    void OpenEditor(wxWindow& owner, EditorMode mode, const std::string& user, const SelectedContribution& selected,
                    EditorHooks hooks);
    /// Opens a freshly filled preferences window in place of an open one;
    /// it is forgotten before its saved or cancelled hook runs.
    void OpenPreferences(wxWindow& owner, Preferences& preferences, PasswordStore* store, PreferencesHooks hooks);
    /// Opens the viewer of the selected contribution in place of an open
    /// one; it is forgotten before closed runs. False when none could open.
    bool OpenViewer(wxWindow& owner, Session& session, std::function<void()> closed);

    /// Closes the one of that kind without a question, if one is open.
    void DiscardEditor();
    void DiscardPreferences();
    /// editor, saved, goes: no longer the open one.
    void ForgetEditor(const EditorWindow& editor);

private:
    // Null again once the window is gone, whoever destroyed it.
    wxWeakRef<EditorWindow> editor_;
    wxWeakRef<PreferencesWindow> preferences_;
    wxWeakRef<ViewerWindow> viewer_;
};

}  // namespace zqc
