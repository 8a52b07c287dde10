// The main window's child windows and the ends of their lifecycles.

#include "ui/main/window/child_windows.h"

#include <utility>

#include "ui/viewer/window/viewer_opener.h"
#include "ui/viewer/window/viewer_window.h"

namespace zqc {

// Only closing without saving is hooked here; an editor that has saved is dropped through
// ForgetEditor.
void ChildWindows::OpenEditor(wxWindow& owner, EditorMode mode, const std::string& user,
                              const SelectedContribution& selected, EditorHooks hooks) {
    // The caller's hook is moved into the new one before the assignment replaces it. Clearing
    // editor_ first lets that hook open another editor without its pointer being wiped afterwards.
    hooks.closedWithoutSaving = [this, closed = std::move(hooks.closedWithoutSaving)] {
        editor_ = nullptr;
        if (closed) closed();
    };
    editor_ = new EditorWindow(&owner, mode, user, selected, std::move(hooks));
}

void ChildWindows::OpenPreferences(wxWindow& owner, Preferences& preferences, PasswordStore* store,
                                   PreferencesHooks hooks) {
    DiscardPreferences();
    hooks.saved = [this, saved = std::move(hooks.saved)] {
        preferences_ = nullptr;
        if (saved) saved();
    };
    hooks.cancelled = [this, cancelled = std::move(hooks.cancelled)] {
        preferences_ = nullptr;
        if (cancelled) cancelled();
    };
    preferences_ = new PreferencesWindow(&owner, preferences, store, std::move(hooks));
}

bool ChildWindows::OpenViewer(wxWindow& owner, Session& session, std::function<void()> closed) {
    if (viewer_ != nullptr) ReplaceViewer(*viewer_);
    // The result may be null, which leaves viewer_ null and makes the function return false.
    viewer_ = zqc::OpenViewer(&owner, session, [this, closed = std::move(closed)] {
        viewer_ = nullptr;
        if (closed) closed();
    });
    return viewer_ != nullptr;
}

void ChildWindows::DiscardEditor() {
    // The pointer is emptied before Discard runs, so anything that call triggers already finds no
    // open editor.
    if (editor_ != nullptr) std::exchange(editor_, nullptr)->Discard();
}

void ChildWindows::DiscardPreferences() {
    if (preferences_ != nullptr) std::exchange(preferences_, nullptr)->Discard();
}

void ChildWindows::ForgetEditor(const EditorWindow& editor) {
    // The address is compared so that an older editor reporting late cannot make a newer one
    // forgotten.
    if (editor_ == &editor) editor_ = nullptr;
}

}  // namespace zqc
