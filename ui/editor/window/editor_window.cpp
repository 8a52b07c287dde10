#include "ui/editor/window/editor_window.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

#include "core/common_texts.h"
#include "core/text.h"
#include "ui/accessible/accessible.h"
#include "ui/common/drop_list.h"
#include "ui/common/look.h"
#include "ui/common/owned_window.h"
#include "ui/common/ui_services.h"
#include "ui/common/window_place.h"
#include "ui/common/wx_text.h"
#include "ui/editor/editor_texts.h"

namespace zqc {

namespace {

// The border around the descriptions and the link: drawn only, never a stop
// of Tab, which would otherwise fall into the empty panel.
class FlatFrame final : public wxPanel {
public:
    FlatFrame(wxWindow* parent, int id, wxPoint place, wxSize size)
        : wxPanel(parent, id, place, size, wxBORDER_SIMPLE) {
        // The toolkit asked the panel before this class took over.
        SetCanFocus(false);
        // Windows would give it the panel's class name as its text.
        SetLabel(wxString());
    }
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
};

// A field that shows a text that cannot be edited. It stays a stop of Tab,
// as wxMSW would otherwise skip it.
class ReadOnlyField final : public wxTextCtrl {
public:
    ReadOnlyField(wxWindow* parent, const EditorGadgetPlace& row)
        : wxTextCtrl(parent, row.id, wxString(), wxPoint(row.x, row.y), wxSize(row.width, row.height),
                     wxTE_READONLY) {
        SetBackgroundColour(ToColour(WindowRgb));
        // Its text colour is fixed with its background, or a dark look
        // would write light text on the white.
        SetForegroundColour(FieldTextColour());
    }
    bool AcceptsFocusFromKeyboard() const override { return AcceptsFocus(); }

protected:
    // Disabled, its text takes the look's greyed colour again.
    void DoEnable(bool enable) override {
        wxTextCtrl::DoEnable(enable);
        SetForegroundColour(enable ? FieldTextColour() : wxColour());
    }
};

wxTextCtrl* NewText(wxWindow* parent, const EditorGadgetPlace& row, long style) {
    return new wxTextCtrl(parent, row.id, wxString(), wxPoint(row.x, row.y), wxSize(row.width, row.height), style);
}

wxWindow* NewGadget(wxWindow* parent, const EditorGadgetPlace& row) {
    const wxPoint place(row.x, row.y);
    const wxSize size(row.width, row.height);
    const wxString text = row.text ? ToWx((*row.text)()) : wxString();
    switch (row.kind) {
        case EditorGadgetKind::Label: {
            auto* label = new wxStaticText(parent, row.id, text, place, size, wxALIGN_LEFT | wxST_NO_AUTORESIZE);
            label->SetBackgroundColour(ToColour(WindowRgb));
            // Fixed with the background, or a dark look would write it light.
            label->SetForegroundColour(LabelTextColour());
            return label;
        }
        case EditorGadgetKind::String: return NewText(parent, row, 0);
        case EditorGadgetKind::ReadOnlyString: return new ReadOnlyField(parent, row);
        // Not a read-only wxComboBox, which is two stops of Tab under GTK.
        case EditorGadgetKind::Combo: return NewDropList(parent, row.id, place, size, EditorListHeight);
        case EditorGadgetKind::RichText: return NewText(parent, row, wxTE_MULTILINE | wxTE_RICH2 | wxHSCROLL);
        case EditorGadgetKind::FlatFrame: {
            auto* frame = new FlatFrame(parent, row.id, place, size);
            frame->SetBackgroundColour(ToColour(WindowRgb));
            return frame;
        }
        case EditorGadgetKind::GroupBox: return new wxStaticBox(parent, row.id, wxString(), place, size);
        case EditorGadgetKind::CheckBox: {
            auto* box = new wxCheckBox(parent, row.id, wxString(), place, size);
            // The toolkit draws its check box larger than the table's size
            // (GTK: 16 by 20); a smaller one is cut off.
            const wxSize least = box->GetBestSize();
            box->SetSize(wxSize(std::max(size.x, least.x), std::max(size.y, least.y)));
            return box;
        }
        // Exact fit: the size is the table's, and GTK's padding would leave
        // the "..." of a 24-pixel button no room.
        case EditorGadgetKind::Button: return new wxButton(parent, row.id, text, place, size, wxBU_EXACTFIT);
    }
    return nullptr;
}

// The name part of a path: what follows the last backslash or slash.
std::string FileNamePart(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The item whose text equals text ignoring letter case; none for an empty
// text; the first item when nothing matches.
int ItemMatching(const wxChoice& combo, const std::string& text) {
    if (text.empty()) return wxNOT_FOUND;
    for (unsigned int item = 0; item < combo.GetCount(); ++item) {
        if (EqualsIgnoreAsciiCase(FromWx(combo.GetString(item)), text)) return static_cast<int>(item);
    }
    return 0;
}

}  // namespace

EditorWindow::EditorWindow(wxWindow* owner, EditorMode mode, const std::string& user,
                           const SelectedContribution& selected, EditorHooks hooks)
    : wxFrame(owner, wxID_ANY, ToWx(EditorTexts::WindowTitle()),
              OuterCorner(*owner) + wxPoint(EditorOffsetX, EditorOffsetY), wxDefaultSize,
              OwnedWindowStyle()),
      mode_(mode),
      opened_(selected),
      hooks_(std::move(hooks)) {
    const wxSize inner(EditorInnerWidth, EditorInnerHeight);
    SetClientSize(inner);
    SetBackgroundColour(ToColour(WindowRgb));
    if (FontNormal().IsOk()) SetFont(FontNormal());

    // One panel as large as the inner area gives the gadgets the toolkit's
    // Tab and Shift+Tab in the order of creation.
    content_ = new wxPanel(this, wxID_ANY, wxPoint(0, 0), inner, wxTAB_TRAVERSAL);
    content_->SetBackgroundColour(ToColour(WindowRgb));
    BuildGadgets(user);
    if (mode_ == EditorMode::Edit) FillFromSelected(selected);
    ruleRow_ = CategoryRow();

    Show();
    // Created before the fields it surrounds, the frame would lie over them
    // and take their clicks; it goes below them, the order of Tab unchanged.
    // (GTK has the frame's window only once the window is shown.)
    Gadget(DescriptionFrame).Lower();
    FocusShortDescription();
    // The program's own filling and focus are done: from here on, events are
    // the user's. The initial focus in EditShortDescription is a touch: Windows
    // reports it at once, GTK late, or not at all when the window manager does
    // not activate the new window, so it is counted once the window is up.
    BindEvents();
    CallAfter([this] {
        if (Handling()) Touch();
    });
}

EditorWindow::~EditorWindow() {
    // The gadgets go while this is still an EditorWindow: their last focus
    // events must find the flag, not a half-destroyed window.
    closing_ = true;
    DestroyChildren();
}

void EditorWindow::BuildGadgets(const std::string& user) {
    gadgets_.reserve(EditorGadgetTable.size());
    for (const EditorGadgetPlace& row : EditorGadgetTable) gadgets_.push_back(NewGadget(content_, row));

    user_ = static_cast<wxTextCtrl*>(&Gadget(EditUser));
    version_ = static_cast<wxChoice*>(&Gadget(ComboVersion));
    category_ = static_cast<wxChoice*>(&Gadget(ComboCategory));
    shortDescription_ = static_cast<wxTextCtrl*>(&Gadget(EditShortDescription));
    longDescription_ = static_cast<wxTextCtrl*>(&Gadget(EditLongDescription));
    link_ = static_cast<wxTextCtrl*>(&Gadget(EditLink));
    file_ = static_cast<wxTextCtrl*>(&Gadget(EditFile));
    chooseFile_ = static_cast<wxButton*>(&Gadget(ButtonChooseFile));
    fileInfo_ = static_cast<wxTextCtrl*>(&Gadget(EditFileInfo));
    tags_ = static_cast<wxTextCtrl*>(&Gadget(EditTags));
    tagWindows_ = static_cast<wxCheckBox*>(&Gadget(CheckTagWindows));
    tagLinux_ = static_cast<wxCheckBox*>(&Gadget(CheckTagLinux));
    tagMac_ = static_cast<wxCheckBox*>(&Gadget(CheckTagMac));
    for (const EditorGadgetPlace& row : EditorGadgetTable) {
        wxWindow& gadget = Gadget(row.id);
        if (row.name) SetAccessibleName(gadget, ToWx((*row.name)()));
        if (row.kind == EditorGadgetKind::Button || row.kind == EditorGadgetKind::CheckBox ||
            row.kind == EditorGadgetKind::Combo || row.kind == EditorGadgetKind::RichText) {
            ShowLookFocusClearly(gadget);
        }
    }

    // Filled without events: ChangeValue and the plain setters raise none.
    user_->ChangeValue(ToWx(user));
    for (const TextPair& version : VersionItems) version_->Append(ToWx(version()));
    for (const CategoryTableRow& row : CategoryTable) category_->Append(ToWx(row.name));
    version_->SetSelection(0);
    category_->SetSelection(0);
    link_->ChangeValue(ToWx(EditorTexts::LinkPrefix()));
    tagWindows_->SetValue(true);

    if (LinkSelected()) {
        // Unlike the rule after the user's choice, this keeps the check marks.
        for (wxWindow* gadget : std::initializer_list<wxWindow*>{chooseFile_, tags_, file_, fileInfo_, tagWindows_,
                                                                 tagLinux_, tagMac_}) {
            gadget->Disable();
        }
    }
}

void EditorWindow::FillFromSelected(const SelectedContribution& selected) {
    user_->ChangeValue(ToWx(selected.contributor));
    version_->SetSelection(ItemMatching(*version_, selected.zqversion));
    // After a selection, category holds the category's name.
    category_->SetSelection(ItemMatching(*category_, selected.category));
    shortDescription_->ChangeValue(ToWx(selected.sdescription));
    longDescription_->ChangeValue(ToWx(selected.ldescription));
    link_->ChangeValue(ToWx(selected.zqpostlink));
    // The attached file of an existing contribution cannot be changed.
    file_->ChangeValue(ToWx(selected.file));
    file_->Disable();
    fileInfo_->Hide();
    chooseFile_->Hide();
    tags_->ChangeValue(ToWx(selected.tags));
    tagWindows_->SetValue(ParseLeadingInt32(selected.tagwindow) != 0);
    tagLinux_->SetValue(ParseLeadingInt32(selected.taglinux) != 0);
    tagMac_->SetValue(ParseLeadingInt32(selected.tagmac) != 0);
}

void EditorWindow::BindTouches(wxWindow& gadget, std::function<void()> after) {
    // Every event the gadget reports, its focus coming and going included.
    const auto touch = [this, after](wxEvent& event) {
        event.Skip();
        if (!Handling()) return;
        Touch();
        if (after) after();
    };
    for (const auto& type : {wxEVT_TEXT, wxEVT_CHOICE, wxEVT_CHECKBOX}) {
        gadget.Bind(type, touch);
    }
    for (const auto& type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS}) gadget.Bind(type, touch);
}

void EditorWindow::BindEvents() {
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (!Handling()) return;
        if (!event.CanVeto()) {
            CloseWithoutSaving();
            return;
        }
        CloseEditorWindow();
        if (Handling()) event.Veto();
    });

    // EditUser cannot be edited: whatever reaches it sends the focus on,
    // after the toolkit has finished giving it the focus.
    const auto passOn = [this](wxEvent& event) {
        event.Skip();
        if (Handling()) CallAfter([this] {
                if (Handling()) FocusShortDescription();
            });
    };
    for (const auto& type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS}) user_->Bind(type, passOn);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK}) user_->Bind(type, passOn);
    user_->Bind(wxEVT_TEXT, passOn);

    for (wxWindow* gadget : std::initializer_list<wxWindow*>{version_, shortDescription_, longDescription_, link_,
                                                             tags_, tagWindows_, tagLinux_, tagMac_}) {
        BindTouches(*gadget);
    }
    BindTouches(*category_, [this] { ApplyLinkRule(); });

    chooseFile_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!Handling()) return;
        Touch();
        ChooseUploadFile();
    });
    Gadget(ButtonSave).Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Handling() && hooks_.save) hooks_.save(*this);
    });
    Gadget(ButtonCancel).Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Handling()) CloseEditorWindow();
    });
}

wxWindow& EditorWindow::Gadget(EditorWindowId id) const {
    return *gadgets_[static_cast<std::size_t>(id - LabelUser)];
}

ContributionForm EditorWindow::Values() const {
    ContributionForm values;
    values.user = FromWx(user_->GetValue());
    const int version = version_->GetSelection();
    if (version != wxNOT_FOUND) values.zqversion = FromWx(version_->GetString(static_cast<unsigned int>(version)));
    values.sdescription = FromWx(shortDescription_->GetValue());
    values.ldescription = FromWx(longDescription_->GetValue());
    values.link = FromWx(link_->GetValue());
    values.file = FromWx(file_->GetValue());
    values.filePath = FromWx(fileInfo_->GetValue());
    values.tags = FromWx(tags_->GetValue());
    values.tagWindows = tagWindows_->GetValue();
    values.tagLinux = tagLinux_->GetValue();
    values.tagMac = tagMac_->GetValue();
    return values;
}

int EditorWindow::CategoryRow() const {
    const int row = category_->GetSelection();
    return row >= 0 && row < static_cast<int>(CategoryTable.size()) ? row : -1;
}

bool EditorWindow::LinkSelected() const {
    const int row = CategoryRow();
    return row >= 0 && CategoryTable[static_cast<std::size_t>(row)].code == LinkCategoryCode;
}

void EditorWindow::ApplyLinkRule() {
    if (mode_ == EditorMode::Edit) {
        ApplyLinkRuleToEdit();
        return;
    }
    if (LinkSelected()) {
        for (wxWindow* gadget : std::initializer_list<wxWindow*>{chooseFile_, tags_, file_, fileInfo_}) {
            gadget->Disable();
        }
        for (wxCheckBox* box : {tagWindows_, tagLinux_, tagMac_}) {
            box->Disable();
            box->SetValue(false);
        }
        return;
    }
    for (wxWindow* gadget : std::initializer_list<wxWindow*>{chooseFile_, tags_, file_, fileInfo_, tagWindows_}) {
        gadget->Enable();
    }
    tagMac_->SetValue(true);
    tagLinux_->Enable();
    tagMac_->Enable();
}

void EditorWindow::ApplyLinkRuleToEdit() {
    // The list opened or closed on the category it had changes nothing.
    const int row = CategoryRow();
    if (row == ruleRow_) return;
    ruleRow_ = row;
    const bool link = LinkSelected();
    if (link == linkTook_) return;
    linkTook_ = link;
    // The file of an existing contribution stays as it is either way.
    tags_->Enable(!link);
    const std::pair<wxCheckBox*, const std::string*> boxes[] = {
        {tagWindows_, &opened_.tagwindow}, {tagLinux_, &opened_.taglinux}, {tagMac_, &opened_.tagmac}};
    for (const auto& [box, mark] : boxes) {
        box->Enable(!link);
        // What Link took comes back as the record had it.
        box->SetValue(!link && ParseLeadingInt32(*mark) != 0);
    }
}

void EditorWindow::ChooseUploadFile() {
    const std::optional<std::string> path = Ui().ChooseFile(this, std::string(), std::string(),
                                                            EditorTexts::ChooseFileFilter(),
                                                            EditorTexts::ChooseFileInitialName());
    if (!path || !Handling()) return;
    fileInfo_->ChangeValue(ToWx(*path));
    file_->ChangeValue(ToWx(FileNamePart(*path)));
}

void EditorWindow::CloseEditorWindow() {
    if (!Handling()) return;
    if (!dirty_) {
        CloseWithoutSaving();
        return;
    }
    switch (Ui().ShowMessage(this, CommonTexts::MessageTitle(), EditorTexts::SaveBeforeClosing(),
                             MessageButtons::YesNoCancel)) {
        case MessageAnswer::Yes:
            // The owner checks the form; when a check fails the window stays.
            if (hooks_.save) hooks_.save(*this);
            break;
        case MessageAnswer::No: CloseWithoutSaving(); break;
        case MessageAnswer::Cancel:
        case MessageAnswer::Ok: FocusShortDescription(); break;
    }
}

void EditorWindow::CloseWithoutSaving() {
    closing_ = true;
    // The hook may open a new editor; it must find this one gone.
    std::function<void()> closed = std::move(hooks_.closedWithoutSaving);
    Destroy();
    if (closed) closed();
}

void EditorWindow::Discard() {
    if (closing_) return;
    closing_ = true;
    Destroy();
}

void EditorWindow::FocusShortDescription() { shortDescription_->SetFocus(); }

}  // namespace zqc
