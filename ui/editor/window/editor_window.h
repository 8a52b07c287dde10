#pragma once
// EditorWindow: the form in which a contribution is written (New) or changed
// (Edit). It only holds and checks the form; the main window saves it.

#include <wx/frame.h>

#include <functional>
#include <string>
#include <vector>

#include "protocol/contribution.h"
#include "protocol/save.h"
#include "ui/editor/window/editor_layout.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxPanel;
class wxTextCtrl;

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
    ContributionForm Values() const;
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

    /// The Link rule for the category selected now: Link disables the file
    /// fields, the tags and the unchecked boxes; another category enables them
    /// again in New mode (with CheckTagMac checked). In Edit mode only a change
    /// of category counts: Link takes the tags and the boxes, another category
    /// gives them back with the marks the record had.
    void ApplyLinkRule();
    /// ButtonChooseFile: asks for the file to attach; a chosen one goes into
    /// EditFileInfo (full path) and EditFile (name part); a cancel changes nothing.
    void ChooseUploadFile();

    // For tests.
    /// The panel as large as the inner area that holds every gadget.
    wxPanel& content() const { return *content_; }
    /// The gadget of the table with that id.
    wxWindow& Gadget(EditorWindowId id) const;

private:
    void BuildGadgets(const std::string& user);
    void FillFromSelected(const SelectedContribution& selected);
    void BindEvents();
    void BindTouches(wxWindow& gadget, std::function<void()> after = {});
    void Touch() { dirty_ = true; }
    /// The category selected in ComboCategory is the Link category.
    bool LinkSelected() const;
    /// False once the window is on its way out: its last events do nothing.
    bool Handling() const { return !closing_ && !IsBeingDeleted(); }
    void ApplyLinkRuleToEdit();
    /// Destroys the window, then runs closedWithoutSaving.
    void CloseWithoutSaving();

    EditorMode mode_;
    SelectedContribution opened_;
    EditorHooks hooks_;
    bool dirty_ = false;
    int ruleRow_ = -1;       // the category the Link rule last saw (Edit mode)
    bool linkTook_ = false;  // Edit mode: Link has taken the tags and the boxes
    bool closing_ = false;
    wxPanel* content_ = nullptr;
    std::vector<wxWindow*> gadgets_;  // by EditorWindowId - LabelUser
    wxTextCtrl* user_ = nullptr;
    wxChoice* version_ = nullptr;
    wxChoice* category_ = nullptr;
    wxTextCtrl* shortDescription_ = nullptr;
    wxTextCtrl* longDescription_ = nullptr;
    wxTextCtrl* link_ = nullptr;
    wxTextCtrl* file_ = nullptr;
    wxButton* chooseFile_ = nullptr;
    wxTextCtrl* fileInfo_ = nullptr;
    wxTextCtrl* tags_ = nullptr;
    wxCheckBox* tagWindows_ = nullptr;
    wxCheckBox* tagLinux_ = nullptr;
    wxCheckBox* tagMac_ = nullptr;
};

}  // namespace zqc
