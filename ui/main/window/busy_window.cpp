#include "ui/main/window/busy_window.h"

#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "ui/common/icon_bitmaps.h"
#include "ui/common/look.h"
#include "ui/common/window_place.h"
#include "ui/common/wx_text.h"
#include "ui/main/busy_place.h"

namespace zqc {

BusyWindow::BusyWindow(wxWindow* owner)
    : wxFrame(owner, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
              wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxBORDER_NONE) {
    SetClientSize(BusyWindowWidth, BusyWindowHeight);
    SetBackgroundColour(ToColour(WindowRgb));
    // The panel fills the inner area (a frame's only child does), so the
    // gadgets' places are relative to the inner area as on the other windows.
    auto* inner = new wxPanel(this, wxID_ANY, wxPoint(0, 0), wxSize(BusyWindowWidth, BusyWindowHeight));
    inner->SetBackgroundColour(ToColour(WindowRgb));
    picture_ = new wxStaticBitmap(inner, wxID_ANY, IconBitmap(IconId::Busy), wxPoint(10, 15), wxSize(24, 24));
    text_ = new wxStaticText(inner, wxID_ANY, wxString(), wxPoint(45, 20), wxSize(200, 25),
                             wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    text_->SetFont(FontNormal());
    text_->SetBackgroundColour(ToColour(BusyRgb));
    // GTK reports the window's mapping late: one hidden right after it was
    // shown (a job that ends at once) would be taken for shown again, and the
    // next Show would do nothing. It is hidden again at once, before any
    // other step (the job's closing message) can find it up.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown() && !wanted_) Hide();
    });
}

void BusyWindow::ShowOver(wxWindow& owner, bool hide, const std::string& text) {
    const wxPoint corner = OuterCorner(owner);
    const wxSize inner = owner.GetClientSize();
    const BusyPlace place = BusyWindowPlace(corner.x, corner.y, inner.x, inner.y);
    Move(place.x, place.y);
    SetClientSize(BusyWindowWidth, BusyWindowHeight);
    text_->SetLabelText(ToWx(text));
    wanted_ = !hide;
    if (hide) {
        Hide();
        owner.Raise();
    } else {
        // A stale "shown" state (see the constructor) would make Show a no-op.
        if (IsShown()) Hide();
        Show();
        Raise();
    }
}

}  // namespace zqc
