#include "ui/viewer/window/viewer_window.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/webview.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "ui/accessible/accessible.h"
#include "ui/common/look.h"
#include "ui/common/owned_window.h"
#include "ui/common/session.h"
#include "ui/common/ui_services.h"
#include "ui/common/window_place.h"
#include "ui/common/wx_text.h"
#include "ui/erase/smart_erase.h"
#include "ui/viewer/viewer_layout.h"
#include "ui/viewer/viewer_texts.h"
#include "ui/viewer/window/viewer_gadget_table.h"

namespace zqc {

namespace {

wxPoint PlaceOf(const ViewerRect& rect) { return wxPoint(rect.x, rect.y); }
wxSize SizeOf(const ViewerRect& rect) { return wxSize(rect.width, rect.height); }

// contents is the title's line for the label, the page's address for the web
// view. The web view is null where the toolkit has no web engine.
wxWindow* NewGadget(wxWindow* parent, const ViewerGadgetPlace& row, const wxString& contents) {
    const wxPoint place = PlaceOf(row.place);
    const wxSize size = SizeOf(row.place);
    switch (row.kind) {
        case ViewerGadgetKind::FramedLabel: {
            auto* label = new wxStaticText(parent, row.id, contents, place, size,
                                           wxALIGN_LEFT | wxST_NO_AUTORESIZE | wxBORDER_SUNKEN);
            // The window fixes the background, so it fixes the text's colour too.
            label->SetBackgroundColour(ToColour(WindowRgb));
            label->SetForegroundColour(LabelTextColour());
            return label;
        }
        case ViewerGadgetKind::WebView: return wxWebView::New(parent, row.id, contents, place, size);
        case ViewerGadgetKind::Button:
            return new wxButton(parent, row.id, row.text ? ToWx((*row.text)()) : wxString(), place, size);
    }
    return nullptr;
}

}  // namespace

ViewerWindow::ViewerWindow(wxWindow* owner, Session& session, std::function<void()> closed)
    : wxFrame(owner, wxID_ANY, ToWx(ViewerTexts::WindowTitle()),
              wxPoint(session.preferences.ViewCodeX, session.preferences.ViewCodeY), wxDefaultSize,
              OwnedWindowStyle(wxRESIZE_BORDER)),
      session_(session),
      closed_(std::move(closed)) {
    // The remembered size is used as it is, but the toolkit refuses an empty one.
    const wxSize inner(std::max(session.preferences.ViewCodeWidth, 1), std::max(session.preferences.ViewCodeHeight, 1));
    SetClientSize(inner);
    SetBackgroundColour(ToColour(WindowRgb));
    if (FontNormal().IsOk()) SetFont(FontNormal());

    // The panel erases behind the gadgets, so the erase hook goes there.
    content_ = new wxPanel(this, wxID_ANY, wxPoint(0, 0), inner, wxTAB_TRAVERSAL);
    content_->SetBackgroundColour(ToColour(WindowRgb));
    InstallSmartErase(content_->GetHandle(), 0xFFFFFF, 4);

    const SelectedContribution& selected = session.selected;
    address_ = ViewPageAddress(session.server, selected.hostfile);
    BuildGadgets(ToWx(ViewerTexts::ViewerTitle(selected.file, selected.sdescription)));

    BindEvents();
    Show();
    // The rule holds from the first appearance, whatever size was remembered,
    // whether or not the toolkit sends a size event for the first showing.
    ResizeViewerWindow();
}

void ViewerWindow::BuildGadgets(const wxString& titleLine) {
    std::vector<wxWindow*> gadgets;
    gadgets.reserve(ViewerGadgetTable.size());
    for (const ViewerGadgetPlace& row : ViewerGadgetTable) {
        const bool isTitle = row.kind == ViewerGadgetKind::FramedLabel;
        gadgets.push_back(NewGadget(content_, row, isTitle ? titleLine : ToWx(address_)));
    }
    for (std::size_t index = 0; index < ViewerGadgetTable.size(); ++index) {
        const ViewerGadgetPlace& row = ViewerGadgetTable[index];
        if (gadgets[index] == nullptr) continue;
        if (row.kind == ViewerGadgetKind::Button) ShowFocusClearly(*gadgets[index], FocusRing::TextColour);
        if (row.name) SetAccessibleName(*gadgets[index], ToWx((*row.name)()));
    }
    const auto gadget = [&](ViewerWindowId id) { return gadgets[id - ViewerTitle]; };
    title_ = static_cast<wxStaticText*>(gadget(ViewerTitle));
    web_ = static_cast<wxWebView*>(gadget(ViewerWeb));
    closeButton_ = static_cast<wxButton*>(gadget(ButtonClose));
}

ViewerWindow::~ViewerWindow() {
    closing_ = true;
    DestroyChildren();
}

void ViewerWindow::BindEvents() {
    if (!LabelsDrawTheirBorder()) {
        content_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(content_);
            // The colour of the toolkit's own sunken edges.
            dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW)));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(title_->GetRect().Inflate(1));
        });
    }
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) {
        if (!closing_) ResizeViewerWindow();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseViewerWindow(); });
    closeButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseViewerWindow(); });
    if (web_ != nullptr) {
        web_->Bind(wxEVT_WEBVIEW_NAVIGATING, [this](wxWebViewEvent& event) { OnNavigating(event); });
        // A link meant for a window of its own goes to the browser as well.
        web_->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent& event) {
            Ui().OpenWebAddress(FromWx(event.GetURL()));
        });
    }
}

void ViewerWindow::OnNavigating(wxWebViewEvent& event) {
    const std::string url = FromWx(event.GetURL());
    // The first load is the page itself, in whatever form the web view writes
    // its address; later loads of that address are reloads.
    if (loadedAddress_.empty() && url.rfind("http", 0) == 0) loadedAddress_ = url;
    if (IsSamePage(url, loadedAddress_) || IsSamePage(url, address_)) {
        event.Skip();
        return;
    }
    // Links never lead the viewer away from the code: web addresses open in
    // the browser, anything else (file:, javascript:, ...) goes nowhere.
    event.Veto();
    Ui().OpenWebAddress(url);
}

void ViewerWindow::ResizeViewerWindow() {
    const wxSize inner = GetClientSize();
    content_->SetSize(inner);
    const ViewerLayout layout = ViewerLayoutFor(inner.x, inner.y);
    title_->SetSize(layout.title.x, layout.title.y, layout.title.width, layout.title.height);
    if (web_ != nullptr) web_->SetSize(layout.web.x, layout.web.y, layout.web.width, layout.web.height);
    closeButton_->SetSize(layout.close.x, layout.close.y, layout.close.width, layout.close.height);
    // Windows moves the gadgets' old pixels with them on a resize; all is
    // drawn again, and the erase hook keeps the background off the gadgets.
    if (content_->IsShownOnScreen()) content_->Refresh();
}

void ViewerWindow::RememberGeometry() {
    Preferences& preferences = session_.preferences;
    const wxPoint place = OuterCorner(*this);
    const wxSize inner = GetClientSize();
    preferences.ViewCodeX = place.x;
    preferences.ViewCodeY = place.y;
    preferences.ViewCodeWidth = inner.x;
    preferences.ViewCodeHeight = inner.y;
}

void ViewerWindow::Replace() {
    if (closing_) return;
    closing_ = true;
    RememberGeometry();
    Destroy();
}

void ViewerWindow::CloseViewerWindow() {
    if (closing_) return;
    closing_ = true;
    RememberGeometry();
    // The callback may open a new viewer; it must not find this one.
    std::function<void()> closed = std::move(closed_);
    Destroy();
    if (closed) closed();
}

}  // namespace zqc
