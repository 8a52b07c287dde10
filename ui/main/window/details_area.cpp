// MainWindow: the details of the selected contribution and its link.

#include <wx/hyperlink.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>

#include "ui/accessible/accessible.h"
#include "ui/common/look.h"
#include "ui/common/session.h"
#include "ui/common/ui_services.h"
#include "ui/common/wx_text.h"
#include "ui/main/selection.h"
#include "ui/main/window/main_window.h"

#include <wx/app.h>
#include <wx/utils.h>

namespace zqc {

namespace {

// A click on the link leaves the focus where it is (in the list, which would
// otherwise lose it to a gadget that goes with the next selection); Tab
// reaches it, and Enter or Space opens it. The toolkit asks whether a window
// takes the focus as a button goes down on it, and when Tab looks for the
// next stop.
class DetailsLinkCtrl final : public wxGenericHyperlinkCtrl {
public:
    using wxGenericHyperlinkCtrl::wxGenericHyperlinkCtrl;
    bool AcceptsFocus() const override { return !wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY); }
    bool AcceptsFocusFromKeyboard() const override { return true; }
};

}  // namespace

void MainWindow::ShowDetails() {
    const SelectedContribution& selected = session_.selected;
    const DetailsLayout layout = DetailsLayoutFor(selected);
    DetailsShown shown{selected.sdescription + OSSuffix(selected), layout.linkShown ? selected.zqpostlink : "",
                       selected.ldescription, layout.textTop, layout.textHeight};
    // A selection event or a focus change of the list often brings the same
    // details again: building them anew would only lay the window out and
    // draw it once more (the start-up did it three times over).
    if (detailsShown_ == shown) return;
    detailsShown_ = std::move(shown);
    const wxColour background = ToColour(DetailsRgb);

    for (wxWindow* previous : {static_cast<wxWindow*>(detailsTitle_), static_cast<wxWindow*>(detailsLink_),
                               static_cast<wxWindow*>(detailsText_)}) {
        // Deleted once the current event is over: ShowDetails may run inside
        // an event of one of these gadgets (a focus change during a click).
        if (previous != nullptr) {
            previous->Hide();
            wxTheApp->ScheduleForDestruction(previous);
        }
    }
    detailsTitle_ = nullptr;
    detailsLink_ = nullptr;
    detailsText_ = nullptr;

    // Places are in the scrolled inner area, whatever part of it is in view.
    const auto at = [this](int x, int y) { return details_->CalcScrolledPosition(wxPoint(x, y)); };

    detailsTitle_ =
        new wxStaticText(details_, IdOf(MainGadget::DetailsTitle), wxString(), at(DetailsLeft, DetailsTitleTop),
                         wxSize(DetailsGadgetWidth, DetailsTitleHeight), wxST_NO_AUTORESIZE);
    if (FontTitle().IsOk()) detailsTitle_->SetFont(FontTitle());
    detailsTitle_->SetBackgroundColour(background);
    detailsTitle_->SetForegroundColour(LabelTextColour());
    detailsTitle_->SetLabelText(ToWx(detailsShown_->title));

    if (layout.linkShown) {
        const wxString link = ToWx(detailsShown_->link);
        detailsLink_ =
            new DetailsLinkCtrl(details_, IdOf(MainGadget::DetailsLink), link, link, at(DetailsLeft, DetailsLinkTop),
                                wxSize(DetailsLinkWidth, DetailsLinkHeight), wxHL_ALIGN_LEFT | wxBORDER_NONE);
        // After creation: the control underlines its own font.
        if (FontLink().IsOk()) detailsLink_->SetFont(FontLink());
        detailsLink_->SetNormalColour(ToColour(LinkRgb));
        detailsLink_->SetVisitedColour(ToColour(LinkRgb));
        detailsLink_->SetHoverColour(ToColour(LinkHoverRgb));
        detailsLink_->SetBackgroundColour(background);
        detailsLink_->SetCursor(wxCursor(wxCURSOR_HAND));
        // Handled here, so the control never starts a browser by itself.
        detailsLink_->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { OpenDetailsLink(); });
        // The control itself opens on Space only.
        detailsLink_->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
                OpenDetailsLink();
            } else {
                event.Skip();
            }
        });
        ExposeAsLink(*detailsLink_, link, [this] { OpenDetailsLink(); });
    }

    detailsText_ =
        new wxStaticText(details_, IdOf(MainGadget::DetailsText), wxString(), at(DetailsLeft, layout.textTop),
                         wxSize(DetailsGadgetWidth, layout.textHeight), wxST_NO_AUTORESIZE);
    detailsText_->SetBackgroundColour(background);
    detailsText_->SetForegroundColour(LabelTextColour());
    detailsText_->SetLabelText(ToWx(detailsShown_->text));
}

void MainWindow::OpenDetailsLink() {
    // Only a web address goes to the desktop; any other text is never started.
    if (detailsLink_ != nullptr && IsWebAddress(detailsShown_->link)) Ui().OpenWebAddress(detailsShown_->link);
}

}  // namespace zqc
