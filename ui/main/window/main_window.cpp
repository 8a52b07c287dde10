// MainWindow: opening, texts, resizing, stay-on-top and closing.

#include "ui/main/window/main_window.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <optional>
#include <utility>
#include <vector>

#include "core/common_texts.h"
#include "core/language.h"
#include "core/preferences.h"
#include "core/version.h"
#include "ui/accessible/accessible.h"
#include "ui/common/look.h"
#include "ui/common/session.h"
#include "ui/common/ui_services.h"
#include "ui/common/window_place.h"
#include "ui/common/wx_text.h"
#include "ui/editor/window/editor_window.h"
#include "ui/erase/smart_erase.h"
#include "ui/editor/editor_texts.h"
#include "listing/contribution_filter.h"
#include "ui/main/main_texts.h"
#include "ui/main/window_place.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/preferences/window/preferences_window.h"

namespace zqc {

namespace {

// The stored place and size, or the defaults when they would leave the window
// out of reach (a monitor unplugged since, a garbled file).
ScreenRect OpeningPlace(const Preferences& preferences) {
    std::vector<ScreenRect> screens;
    for (unsigned int k = 0; k < wxDisplay::GetCount(); ++k) {
        const wxRect screen = wxDisplay(k).GetGeometry();
        screens.push_back({screen.x, screen.y, screen.width, screen.height});
    }
    return UsableMainPlace({preferences.MainX, preferences.MainY, preferences.MainWidth, preferences.MainHeight},
                           screens);
}

// The sunken edge around gadget, one pixel outside it, where the toolkit
// draws none of its own (GTK's generic report list); elsewhere nothing. A
// resize repaints the panel around the gadget, which draws it anew.
std::optional<wxRect> EdgeAround(const wxWindow& gadget) {
    if (gadget.GetWindowBorderSize() != wxSize(0, 0)) return std::nullopt;
    return gadget.GetRect().Inflate(1);
}

}  // namespace

MainWindow::MainWindow(Session& session) : MainWindow(session, OpeningPlace(session.preferences)) {}

// The toolkit takes the place when the window is made: a later move to 0, 0
// would be lost, since that is where a new window already stands for it.
MainWindow::MainWindow(Session& session, const ScreenRect& place)
    : wxFrame(nullptr, wxID_ANY, ToWx(MainTexts::WindowTitle(ProgramVersion)), wxPoint(place.x, place.y),
              wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP),
      session_(session),
      listLoad_(*this, session,
                [this] {
                    if (!session_.state.busy) EnableToolbar(true, false);
                }),
      self_(std::make_shared<MainWindow*>(this)) {
    const wxSize inner(place.width, place.height);
    SetClientSize(inner);
    SetBackgroundColour(ToColour(WindowRgb));
    if (FontNormal().IsOk()) SetFont(FontNormal());

    // The gadgets sit on one panel as large as the inner area, which gives
    // them the toolkit's Tab and Shift+Tab between them. The panel is what
    // erases behind them, so the erase hook goes there.
    content_ = new wxPanel(this, wxID_ANY, wxPoint(0, 0), inner, wxTAB_TRAVERSAL);
    content_->SetBackgroundColour(ToColour(WindowRgb));
    InstallSmartErase(content_->GetHandle(), 0xFFFFFF, 4);
    BuildGadgets();
    BuildContributionColumns();
    NameGadgets();
    DrawFocusRectsClearly();
    for (const ToolbarButton& button : Toolbar()) ShowFocusClearly(*Gadget(button.gadget));
    ShowFocusClearly(*buttonReload_);
    checkStayOnTop_->SetValue(true);

    normalGeometry_ = wxRect(GetPosition(), GetClientSize());
    BindEvents();
    content_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(content_);
        if (const std::optional<wxRect> edge = EdgeAround(*contributions_)) {
            // The colour of the toolkit's own edge around the category list.
            dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW)));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(*edge);
        }
    });
    Show();
}

MainWindow::~MainWindow() {
    // The gadgets go while this is still a MainWindow: their last focus
    // events must find the flag, not a half-destroyed window.
    closing_ = true;
    *self_ = nullptr;
    DestroyChildren();
}

void MainWindow::ApplyLanguage() {
    CloseEditorAndPreferencesWindows();

    SetCurrentLanguage(session_.preferences.Language);
    ResolveLanguage();
    session_.preferences.Language = CurrentLanguage();

    NameGadgets();

    static_cast<wxStaticText*>(Gadget(MainGadget::LabelOS))->SetLabel(ToWx(MainTexts::LabelOS()));

    const std::vector<std::string> rows = CategoryListRows(session_.library);
    for (unsigned int row = 0; row < 2 && row < categories_->GetCount(); ++row) {
        categories_->SetString(row, ToWx(rows[row]));
    }

    if (contributors_->GetCount() > 0) {
        contributors_->SetString(0, ToWx(MainTexts::ContributorAll()));
        // Selecting the row already selected would leave GTK's closed combo
        // showing the row's old text.
        contributors_->SetSelection(wxNOT_FOUND);
        contributors_->SetSelection(0);
    }

    static_cast<wxStaticText*>(Gadget(MainGadget::LabelContributors))->SetLabel(ToWx(MainTexts::LabelContributors()));
    static_cast<wxStaticText*>(Gadget(MainGadget::LabelCategories))->SetLabel(ToWx(MainTexts::LabelCategories()));
    static_cast<wxStaticText*>(Gadget(MainGadget::LabelLast))->SetLabel(ToWx(MainTexts::LabelLast()));
    static_cast<wxStaticText*>(Gadget(MainGadget::LabelStayOnTop))->SetLabel(ToWx(MainTexts::LabelStayOnTop()));
}

void MainWindow::NameGadgets() {
    // A button is named by its action: the tool tip it starts with (Copy's
    // tip later tells about the selected file, which stays its description).
    for (const ToolbarButton& button : Toolbar()) {
        wxWindow& gadget = *Gadget(button.gadget);
        gadget.SetToolTip(ToWx(button.tip()));
        SetAccessibleName(gadget, ToWx(button.tip()));
    }
    SetAccessibleName(*buttonReload_, ToWx(MainTexts::ButtonReloadName()));
    // A check box by the label beside it.
    const std::pair<MainGadget, TextPair> boxes[] = {{MainGadget::CheckWindows, MainTexts::LabelWindows},
                                                     {MainGadget::CheckLinux, MainTexts::LabelLinux},
                                                     {MainGadget::CheckMac, MainTexts::LabelMac},
                                                     {MainGadget::CheckStayOnTop, MainTexts::LabelStayOnTop}};
    for (const auto& [box, label] : boxes) SetAccessibleName(*Gadget(box), ToWx(label()));
    // The list, whose rows a reader reads as a table, by the label above it.
    contributions_->SetAccessibleName(ToWx(MainTexts::LabelLast()));
    SetAccessibleName(*details_, ToWx(MainTexts::DetailsAreaName()));
}

void MainWindow::CloseEditorAndPreferencesWindows() {
    // Their texts would not follow the new language. The preferences window
    // holds nothing unsaved here; the editor may, and asks first.
    children_.DiscardPreferences();
    AskToLeaveEditor();
}

MainWindow::EditorLeave MainWindow::AskToLeaveEditor() {
    EditorWindow* editor = children_.editor();
    if (editor == nullptr) return EditorLeave::Gone;
    if (editor->Dirty()) {
        switch (Ui().ShowMessage(editor, CommonTexts::MessageTitle(), EditorTexts::SaveBeforeClosing(),
                                 MessageButtons::YesNoCancel)) {
            case MessageAnswer::Yes:
                switch (SaveContribution(*editor)) {
                    case SaveOutcome::Stopped: return EditorLeave::Kept;
                    case SaveOutcome::Uploading: return EditorLeave::Uploading;
                    case SaveOutcome::Done: return EditorLeave::Gone;
                }
                return EditorLeave::Kept;
            case MessageAnswer::No: break;
            case MessageAnswer::Cancel:
            case MessageAnswer::Ok:
                editor->FocusShortDescription();
                return EditorLeave::Kept;
        }
    }
    children_.DiscardEditor();
    return EditorLeave::Gone;
}

void MainWindow::ResizeMainWindow() {
    const wxSize inner = GetClientSize();
    content_->SetSize(inner);
    const MainResize rule = ResizeRule(inner.x, inner.y);

    categories_->SetSize(wxSize(categories_->GetSize().x, rule.categoriesHeight));
    contributions_->SetSize(wxSize(rule.contributionsWidth, rule.contributionsHeight));
    // Setting a column's width, even to the width it has, makes the list lay
    // its rows out again, and its next drawing is left empty for that: the
    // first drawing of the window would come without the rows.
    if (contributions_->GetColumnWidth(DescriptionColumn) != rule.descriptionColumnWidth) {
        contributions_->SetColumnWidth(DescriptionColumn, rule.descriptionColumnWidth);
    }
    const wxRect details = details_->GetRect();
    details_->SetSize(details.x, rule.detailsY, rule.detailsWidth, details.height);
    details_->SetVirtualSize(rule.detailsVirtualWidth, DetailsVirtualHeight);
    for (wxWindow* gadget : {Gadget(MainGadget::CheckStayOnTop), Gadget(MainGadget::LabelStayOnTop)}) {
        gadget->Move(gadget->GetPosition().x, rule.stayOnTopY);
    }
    // Windows redraws only the area a resize uncovers and moves the gadgets'
    // old pixels along with them, which leaves stale pixels in the gadgets that
    // moved or grew. Everything is drawn again; the erase hook keeps the
    // background from being painted under the gadgets, so nothing flashes.
    if (content_->IsShownOnScreen()) content_->Refresh();
}

void MainWindow::ApplyStayOnTop() {
    long style = GetWindowStyleFlag();
    if (checkStayOnTop_->GetValue()) {
        style |= wxSTAY_ON_TOP;
    } else {
        style &= ~static_cast<long>(wxSTAY_ON_TOP);
    }
    if (style != GetWindowStyleFlag()) SetWindowStyleFlag(style);
}

void MainWindow::RememberNormalGeometry() {
    // A window on its way to the task bar may report an empty inner area first.
    if (IsIconized() || IsMaximized() || IsFullScreen() || GetClientSize().x <= 0 || GetClientSize().y <= 0) return;
    normalGeometry_ = wxRect(OuterCorner(*this), GetClientSize());
}

void MainWindow::CloseMainWindow(bool canRefuse) {
    // What the user typed into the editor is not dropped without asking.
    if (canRefuse) {
        switch (AskToLeaveEditor()) {
            case EditorLeave::Kept: return;
            case EditorLeave::Uploading: closeAfterJob_ = true; return;
            case EditorLeave::Gone: break;
        }
    }
    // A minimised window sits off screen with no inner size and a maximised one
    // fills the screen; the last normal geometry is what the next start wants.
    const bool normal = !IsIconized() && !IsMaximized() && !IsFullScreen();
    const wxRect geometry = normal ? wxRect(OuterCorner(*this), GetClientSize()) : normalGeometry_;
    WriteWindowGeometry(session_.preferences, geometry.x, geometry.y, geometry.width, geometry.height);
    Destroy();
}

}  // namespace zqc
