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

constexpr int InnerWidth = 480;
constexpr int InnerHeight = 300;
constexpr int OffsetFromOwnerX = 180;
constexpr int OffsetFromOwnerY = 80;

wxPoint PlaceBeside(const wxWindow* owner) {
    const wxPoint corner = owner != nullptr ? OuterCorner(*owner) : wxPoint(0, 0);
    return corner + wxPoint(OffsetFromOwnerX, OffsetFromOwnerY);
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

}  // namespace

PreferencesWindow::PreferencesWindow(wxWindow* owner, Preferences& preferences, PasswordStore* store,
                                     PreferencesHooks hooks)
    : wxFrame(owner, wxID_ANY, ToWx(PreferencesTexts::WindowTitle()), PlaceBeside(owner), wxDefaultSize,
              OwnedWindowStyle()),
      preferences_(preferences),
      store_(store),
      hooks_(std::move(hooks)) {
    const wxSize inner(InnerWidth, InnerHeight);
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
    const auto label = [this](int id, const TextPair& text, wxRect place) {
        auto* gadget = new wxStaticText(content_, id, ToWx(text()), place.GetPosition(), place.GetSize(),
                                        wxST_NO_AUTORESIZE);
        // The window fixes the background, so it fixes the text's colour too.
        gadget->SetBackgroundColour(ToColour(WindowRgb));
        gadget->SetForegroundColour(LabelTextColour());
        return gadget;
    };
    const auto field = [this](int id, const std::string& value, wxRect place, long style = 0,
                              const wxValidator& validator = wxDefaultValidator) {
        return new wxTextCtrl(content_, id, ToWx(value), place.GetPosition(), place.GetSize(), style, validator);
    };
    const auto button = [this](int id, const TextPair& text, wxRect place, long style = 0) {
        auto* gadget = new wxButton(content_, id, ToWx(text()), place.GetPosition(), place.GetSize(), style);
        ShowFocusClearly(*gadget, FocusRing::TextColour);
        return gadget;
    };

    label(LabelPrefUser, PreferencesTexts::LabelUser, {10, 30, 100, 22});
    user_ = field(EditPrefUser, preferences_.User, {180, 30, 250, 22});
    label(LabelPrefPassword, PreferencesTexts::LabelPassword, {10, 60, 100, 22});
    password_ = field(EditPrefPassword, preferences_.Password, {180, 60, 250, 22}, wxTE_PASSWORD);
    label(LabelPrefTempDir, PreferencesTexts::LabelTempDir, {10, 90, 150, 22});
    tempDir_ = field(EditTempDir, preferences_.TempDir, {180, 90, 250, 22});
    // Exact fit: the size is the table's, and GTK's padding would leave the
    // "..." of a 24-pixel button no room.
    chooseTempDir_ =
        button(ButtonChooseTempDir, PreferencesTexts::ButtonChooseTempDir, {435, 90, 24, 22}, wxBU_EXACTFIT);
    label(LabelPrefLanguage, PreferencesTexts::LabelLanguage, {10, 120, 150, 22});

    // A drop-down list that takes no typing, with a single Tab stop (a
    // read-only combo box has two under GTK); three items need no set height.
    language_ = NewDropList(content_, ComboLanguage, wxPoint(180, 120), wxSize(250, 22), 0);
    for (const std::string& item : PreferencesTexts::ComboLanguageItems()) language_->Append(ToWx(item));
    ShowFocusClearly(*language_, FocusRing::TextColour);
    // The item's position is the Language value; any other value selects none.
    const bool known = preferences_.Language >= 0 && preferences_.Language < static_cast<int>(language_->GetCount());
    language_->SetSelection(known ? preferences_.Language : wxNOT_FOUND);

    label(LabelPrefPostShow, PreferencesTexts::LabelPostShow, {10, 150, 150, 44})->Wrap(150);
    postShow_ = field(EditPostShow, std::to_string(preferences_.PostShow), {180, 150, 80, 22}, 0,
                      wxTextValidator(wxFILTER_DIGITS));
    postShow_->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        KeepDigitsOnly(*postShow_);
        event.Skip();
    });

    save_ = button(ButtonPrefSave, PreferencesTexts::ButtonPrefSave, {280, 250, 80, 22});
    cancel_ = button(ButtonPrefCancel, PreferencesTexts::ButtonPrefCancel, {380, 250, 80, 22});
    NameGadgets();
}

void PreferencesWindow::NameGadgets() {
    // A field is named by its label (the long one on one line), the "..."
    // button by what it does.
    const std::pair<wxWindow*, const TextPair&> names[] = {
        {user_, PreferencesTexts::LabelUser},         {password_, PreferencesTexts::LabelPassword},
        {tempDir_, PreferencesTexts::LabelTempDir},   {chooseTempDir_, PreferencesTexts::ButtonChooseTempDirName},
        {postShow_, PreferencesTexts::LabelPostShow},
    };
    for (const auto& [gadget, name] : names) SetAccessibleName(*gadget, ToWx(name()));
}

void PreferencesWindow::BindEvents() {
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
