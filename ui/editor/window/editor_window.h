#pragma once
// EditorWindow: the form in which a contribution is written (New) or changed
// (Edit). It only holds and checks the form; the main window saves it.

#include <wx/frame.h>

#include <functional>
#include <string>

#include "protocol/contribution.h"
#include "protocol/save.h"

namespace zqc {

class EditorWindow;

/// What the form asks of its owner.
struct EditorHooks {
    /// ButtonSave, or Yes to the closing question: the owner saves the form
    /// (and closes it with Discard once the request is sent).
    std::function<void(EditorWindow&)> save;
    /// No to the closing question: the window is already on its way out.
    std::function<void()> closedWithoutSaving;
};

class EditorWindow final : public wxFrame {
public:
    /// OpenEditorWindow's steps 4 to 8: opens at owner's outer top-left corner
    /// + (180, 80), inner 480 x 520, with user in EditUser; in Edit mode filled
    /// from selected (a copy is kept); the focus in EditShortDescription.
    EditorWindow(wxWindow* owner, EditorMode mode, const std::string& user, const SelectedContribution& selected,
                 EditorHooks hooks);
    ~EditorWindow() override;

    EditorMode Mode() const { return mode_; }
    /// What the gadgets hold now (Windows-1252).
    EditorValues Values() const;
    /// The row of CategoryTable selected in ComboCategory; -1 when none is.
    int CategoryRow() const;
    /// Edit mode: the copy of the selected contribution taken at opening.
    const SelectedContribution& Opened() const { return opened_; }
    /// The form was touched (its first focus counts).
    bool Dirty() const { return dirty_; }

    /// ButtonCancel and the close box: asks when Dirty; Yes saves, No closes
    /// (closedWithoutSaving), Cancel keeps the window.
    void CloseEditorWindow();
    /// Closes at once: no question, no hook.
    void Discard();
    /// Puts the keyboard focus into EditShortDescription.
    void FocusShortDescription();

private:
    EditorMode mode_;
    SelectedContribution opened_;
    EditorHooks hooks_;
    bool dirty_ = false;
};

}  // namespace zqc
