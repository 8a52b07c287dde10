#include "ui/preferences/window/preferences_window.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common_texts.h"
#include "core/password_store.h"
#include "core/preferences.h"
#include "ui/accessible/accessible.h"
#include "ui/common/drop_list.h"
#include "ui/common/look.h"
#include "ui/common/owned_window.h"
#include "ui/common/ui_services.h"
#include "ui/common/window_place.h"
#include "ui/common/wx_text.h"
#include "ui/preferences/preferences_texts.h"
#include "ui/preferences/window/temp_dir_path.h"

namespace zqc {

namespace {

wxPoint PlaceBeside(const wxWindow* owner) {
    const wxPoint corner = owner != nullptr ? OuterCorner(*owner) : wxPoint(0, 0);
    return corner + wxPoint(PreferencesOffsetX, PreferencesOffsetY);
}

bool IsDigits(const wxString& text) {
    return std::all_of(text.begin(), text.end(), [](wxUniChar c) { return c >= '0' && c <= '9'; });
}

// The validator stops typed characters; whatever arrives otherwise (a paste,
// a drop) loses its non-digits here.
void KeepDigitsOnly(wxTextCtrl& field) {
    const wxString text = field.GetValue();
    if (IsDigits(text)) return;
    wxString digits;
    long caret = field.GetInsertionPoint();
    long position = 0;
    for (const wxUniChar c : text) {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (position < caret) {
            --caret;
        }
        ++position;
    }
    field.ChangeValue(digits);
    field.SetInsertionPoint(std::max(caret, 0L));
}

wxWindow* NewGadget(wxWindow* parent, const PreferencesGadgetPlace& row, const wxString& value) {
    const wxPoint place(row.x, row.y);
    const wxSize size(row.width, row.height);
    const wxString text = row.text ? ToWx((*row.text)()) : wxString();
    switch (row.kind) {
        case PreferencesGadgetKind::Label:
        case PreferencesGadgetKind::WrappedLabel: {
            auto* label = new wxStaticText(parent, row.id, text, place, size, wxST_NO_AUTORESIZE);
            // The window fixes the background, so it fixes the text's colour too.
            label->SetBackgroundColour(ToColour(WindowRgb));
            label->SetForegroundColour(LabelTextColour());
            if (row.kind == PreferencesGadgetKind::WrappedLabel) label->Wrap(row.width);
            return label;
        }
        case PreferencesGadgetKind::String: return new wxTextCtrl(parent, row.id, value, place, size);
        case PreferencesGadgetKind::Password: return new wxTextCtrl(parent, row.id, value, place, size, wxTE_PASSWORD);
        case PreferencesGadgetKind::Digits:
            return new wxTextCtrl(parent, row.id, value, place, size, 0, wxTextValidator(wxFILTER_DIGITS));
        // A drop-down list that takes no typing, with a single Tab stop (a
        // read-only combo box has two under GTK); three items need no set height.
        case PreferencesGadgetKind::DropList: return NewDropList(parent, row.id, place, size, 0);
        case PreferencesGadgetKind::Button: return new wxButton(parent, row.id, text, place, size);
        // Exact fit: the size is the table's, and GTK's padding would leave
        // the "..." of a 24-pixel button no room.
        case PreferencesGadgetKind::SmallButton: return new wxButton(parent, row.id, text, place, size, wxBU_EXACTFIT);
    }
    return nullptr;
}

}  // namespace

PreferencesWindow::PreferencesWindow(wxWindow* owner, Preferences& preferences, PasswordStore* store,
                                     PreferencesHooks hooks)
    : wxFrame(owner, wxID_ANY, ToWx(PreferencesTexts::WindowTitle()), PlaceBeside(owner), wxDefaultSize,
              OwnedWindowStyle()),
      preferences_(preferences),
      store_(store),
      hooks_(std::move(hooks)) {
    const wxSize inner(PreferencesInnerWidth, PreferencesInnerHeight);
    SetClientSize(inner);
    SetBackgroundColour(ToColour(WindowRgb));
    if (FontNormal().IsOk()) SetFont(FontNormal());

    // The gadgets sit on one panel as large as the inner area, which gives
    // them the toolkit's Tab and Shift+Tab in the order of creation.
    content_ = new wxPanel(this, wxID_ANY, wxPoint(0, 0), inner, wxTAB_TRAVERSAL);
    content_->SetBackgroundColour(ToColour(WindowRgb));
    BuildGadgets();
    BindEvents();
    Show();
    user_->SetFocus();
}

PreferencesWindow::~PreferencesWindow() = default;

void PreferencesWindow::BuildGadgets() {
    const auto valueOf = [this](PreferencesWindowId id) -> std::string {
        switch (id) {
            case EditPrefUser: return preferences_.User;
            case EditPrefPassword: return preferences_.Password;
            case EditTempDir: return preferences_.TempDir;
            case EditPostShow: return std::to_string(preferences_.PostShow);
            default: return {};
        }
    };
    gadgets_.reserve(PreferencesGadgetTable.size());
    for (const PreferencesGadgetPlace& row : PreferencesGadgetTable) {
        gadgets_.push_back(NewGadget(content_, row, ToWx(valueOf(row.id))));
    }
    for (const PreferencesGadgetPlace& row : PreferencesGadgetTable) {
        wxWindow& gadget = Gadget(row.id);
        if (row.name) SetAccessibleName(gadget, ToWx((*row.name)()));
        if (row.kind == PreferencesGadgetKind::Button || row.kind == PreferencesGadgetKind::SmallButton ||
            row.kind == PreferencesGadgetKind::DropList) {
            ShowFocusClearly(gadget, FocusRing::TextColour);
        }
    }

    user_ = static_cast<wxTextCtrl*>(&Gadget(EditPrefUser));
    password_ = static_cast<wxTextCtrl*>(&Gadget(EditPrefPassword));
    tempDir_ = static_cast<wxTextCtrl*>(&Gadget(EditTempDir));
    chooseTempDir_ = static_cast<wxButton*>(&Gadget(ButtonChooseTempDir));
    language_ = static_cast<wxChoice*>(&Gadget(ComboLanguage));
    postShow_ = static_cast<wxTextCtrl*>(&Gadget(EditPostShow));
    save_ = static_cast<wxButton*>(&Gadget(ButtonPrefSave));
    cancel_ = static_cast<wxButton*>(&Gadget(ButtonPrefCancel));

    for (const std::string& item : PreferencesTexts::ComboLanguageItems()) language_->Append(ToWx(item));
    // The item's position is the Language value; any other value selects none.
    const bool known = preferences_.Language >= 0 && preferences_.Language < static_cast<int>(language_->GetCount());
    language_->SetSelection(known ? preferences_.Language : wxNOT_FOUND);
}

void PreferencesWindow::BindEvents() {
    postShow_->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        KeepDigitsOnly(*postShow_);
        event.Skip();
    });
    chooseTempDir_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseTempDir(); });
    save_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SavePreferences(); });
    cancel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ClosePreferencesWindow(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { ClosePreferencesWindow(); });
}

void PreferencesWindow::ChooseTempDir() {
    const std::string separators = FromWx(wxFileName::GetPathSeparators());
    // The stored directory, not the one typed since: the requester shows
    // where downloads go now.
    const std::optional<std::string> chosen =
        Ui().ChooseDirectory(this, PreferencesTexts::ChooseTempDirTitle(),
                             RequesterStartDirectory(preferences_.TempDir, separators));
    if (!chosen) return;
    const char separator = static_cast<char>(wxFileName::GetPathSeparator());
    tempDir_->ChangeValue(ToWx(WithTrailingSeparator(*chosen, separator, separators)));
}

void PreferencesWindow::SavePreferences() {
    if (closing_) return;
    PasswordStore& store = store_ != nullptr ? *store_ : DefaultPasswordStore();
    // With nothing selected (a stored value outside the items) the value in
    // force is kept rather than writing the toolkit's "not found".
    const int selected = language_->GetSelection();
    const std::int32_t language = selected == wxNOT_FOUND ? preferences_.Language : selected;
    const std::string password = FromWx(password_->GetValue());
    const PreferencesWriteResult result =
        WritePreferences(preferences_, FromWx(tempDir_->GetValue()), language, FromWx(postShow_->GetValue()),
                         FromWx(user_->GetValue()), password, store);
    if (!result.fileWritten) {
        Ui().ShowMessage(this, PreferencesTexts::ErrorTitle(),
                         PreferencesTexts::PreferencesNotWritten(preferences_.FilePath), MessageButtons::Ok);
        return;
    }

    // The window may go while a box is up: what follows uses locals only.
    wxWindow* owner = GetParent();
    Preferences& preferences = preferences_;
    std::function<void()> saved = std::move(hooks_.saved);
    CloseOnce();

    ReadPreferences(preferences, store);
    // A store that could not keep the password may not give it back: the
    // password typed stays in force until the program ends.
    if (result.passwordInMemoryOnly) preferences.Password = password;
    // The owner re-labels first, so that the box speaks the language just chosen.
    if (saved) saved();
    if (result.passwordInMemoryOnly) {
        Ui().ShowMessage(owner, CommonTexts::MessageTitle(), PreferencesTexts::PasswordKeptForThisRun(),
                         MessageButtons::Ok);
    }
}

void PreferencesWindow::ClosePreferencesWindow() {
    if (closing_) return;
    std::function<void()> cancelled = std::move(hooks_.cancelled);
    CloseOnce();
    if (cancelled) cancelled();
}

void PreferencesWindow::Discard() { CloseOnce(); }

bool PreferencesWindow::CloseOnce() {
    if (closing_) return false;
    closing_ = true;
    Destroy();
    return true;
}

}  // namespace zqc
