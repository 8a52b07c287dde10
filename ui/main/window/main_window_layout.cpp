// The construction of the main window's gadgets from the gadget table.

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>

#include <algorithm>
#include <optional>

#include "ui/common/drop_list.h"
#include "ui/common/icon_bitmaps.h"
#include "ui/common/look.h"
#include "ui/common/session.h"
#include "ui/common/wx_text.h"
#include "ui/main/main_texts.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/main_window.h"

namespace zqc {

namespace {

// An empty result means the gadget keeps the colour the toolkit gives it, which BuildGadgets
// respects by not calling SetBackgroundColour. Toolkit has a case of its own instead of a default,
// so a compiler that checks enum switches can point out a background added later and not handled
// here.
std::optional<wxColour> BackgroundOf(GadgetBackground background) {
    switch (background) {
        case GadgetBackground::Window: return ToColour(WindowRgb);
        case GadgetBackground::OSBox: return ToColour(OSBoxRgb);
        case GadgetBackground::CategoryList: return ToColour(CategoryListRgb);
        case GadgetBackground::Details: return ToColour(DetailsRgb);
        case GadgetBackground::Toolkit: break;
    }
    return std::nullopt;
}

// The picture as the face shows it: centred and unscaled, with what lies
// outside the face cut off, so that the toolkit never grows the button to fit
// it. A missing picture gives a blank face.
wxBitmap FaceBitmap(const wxBitmap& picture, wxSize face) {
    if (!picture.IsOk()) {
        wxImage blank(face.x, face.y);
        // InitAlpha starts the channel fully opaque, which would show the blank image as a black
        // square. The fill then sets one byte per pixel to 0, so the face is transparent.
        blank.InitAlpha();
        std::fill_n(blank.GetAlpha(), face.x * face.y, static_cast<unsigned char>(0));
        return wxBitmap(blank);
    }
    const wxSize size = picture.GetSize();
    if (size.x <= face.x && size.y <= face.y) return picture;
    const int width = std::min(size.x, face.x);
    const int height = std::min(size.y, face.y);
    // The cut is taken from the middle. A 40x24 picture on a 32x32 face gives width 32 and height
    // 24 at offset (4, 0), so four columns go on either side and no row is lost. With an odd
    // difference the division rounds down and the extra pixel is lost at the right or bottom.
    return picture.GetSubBitmap(wxRect((size.x - width) / 2, (size.y - height) / 2, width, height));
}

// Hands back the text pair itself, and the caller invokes it to get the string. A label without a
// case here is created empty.
std::optional<TextPair> FixedLabelText(MainGadget label) {
    switch (label) {
        case MainGadget::LabelOS: return MainTexts::LabelOS;
        case MainGadget::LabelWindows: return MainTexts::LabelWindows;
        case MainGadget::LabelLinux: return MainTexts::LabelLinux;
        case MainGadget::LabelMac: return MainTexts::LabelMac;
        case MainGadget::LabelContributors: return MainTexts::LabelContributors;
        case MainGadget::LabelCategories: return MainTexts::LabelCategories;
        case MainGadget::LabelLast: return MainTexts::LabelLast;
        case MainGadget::LabelStayOnTop: return MainTexts::LabelStayOnTop;
        default: return std::nullopt;
    }
}

}  // namespace

void MainWindow::BuildGadgets() {
    gadgets_.assign(static_cast<std::size_t>(MainGadget::LabelMac) + 1, nullptr);
    for (const GadgetPlace& place : MainGadgetTable) {
        wxWindow* parent = place.insideOSBox ? static_cast<wxWindow*>(osBox_) : content_;
        const int id = IdOf(place.gadget);
        const wxPoint position(place.x, place.y);
        const wxSize size(place.width, place.height);
        wxWindow* gadget = nullptr;
        switch (place.kind) {
            case GadgetKind::ImageButton: {
                // The toolbar's buttons as its table gives them; the other one reloads.
                IconId picture = IconId::Reload;
                for (const ToolbarButton& button : Toolbar()) {
                    if (button.gadget == place.gadget) picture = button.picture;
                }
                gadget = new wxBitmapButton(parent, id, FaceBitmap(IconBitmap(picture), size), position, size,
                                            wxBORDER_NONE);
                break;
            }
            case GadgetKind::Label: {
                auto* label = new wxStaticText(parent, id, wxString(), position, size, wxST_NO_AUTORESIZE);
                if (const std::optional<TextPair> text = FixedLabelText(place.gadget)) label->SetLabel(ToWx((*text)()));
                gadget = label;
                break;
            }
            case GadgetKind::Box:
                osBox_ = new wxPanel(parent, id, position, size, wxBORDER_SIMPLE | wxTAB_TRAVERSAL);
                gadget = osBox_;
                break;
            case GadgetKind::CheckBox: {
                gadget = new wxCheckBox(parent, id, wxString(), position, size);
                // The toolkit draws its check box larger than the table's size;
                // a smaller one would be cut off.
                const wxSize least = gadget->GetBestSize();
                gadget->SetSize(wxSize(std::max(size.x, least.x), std::max(size.y, least.y)));
                break;
            }
            case GadgetKind::Combo:
                gadget = NewDropList(parent, id, position, size, ContributorListHeight);
                break;
            case GadgetKind::ListBox:
                gadget = new wxListBox(parent, id, position, size, 0, nullptr,
                                       wxLB_SINGLE | wxLB_HSCROLL | wxLB_NEEDED_SB | wxBORDER_SUNKEN);
                break;
            case GadgetKind::ReportList:
                gadget = new ContributionListView(parent, id, position, size, session_.library);
                break;
            case GadgetKind::ScrollArea: {
                auto* area = new wxScrolledWindow(parent, id, position, size, wxBORDER_SIMPLE | wxHSCROLL | wxVSCROLL);
                area->SetVirtualSize(DetailsVirtualWidth, DetailsVirtualHeight);
                area->SetScrollRate(DetailsScrollStep, DetailsScrollStep);
                gadget = area;
                break;
            }
        }
        // A check box shows its parent's colour anyway; a colour of its own
        // would paint over the tick on GTK. The text on a fixed background
        // gets its colour fixed too, or a dark look would write it light.
        const std::optional<wxColour> colour = BackgroundOf(place.background);
        if (colour && place.kind != GadgetKind::CheckBox) {
            gadget->SetBackgroundColour(*colour);
            if (place.kind == GadgetKind::Label) gadget->SetForegroundColour(LabelTextColour());
            if (place.kind == GadgetKind::ListBox) gadget->SetForegroundColour(ListTextColour());
        }
        gadgets_[static_cast<std::size_t>(place.gadget)] = gadget;
    }

    const auto of = [this](MainGadget gadget) { return gadgets_[static_cast<std::size_t>(gadget)]; };
    checkWindows_ = static_cast<wxCheckBox*>(of(MainGadget::CheckWindows));
    checkLinux_ = static_cast<wxCheckBox*>(of(MainGadget::CheckLinux));
    checkMac_ = static_cast<wxCheckBox*>(of(MainGadget::CheckMac));
    checkStayOnTop_ = static_cast<wxCheckBox*>(of(MainGadget::CheckStayOnTop));
    contributors_ = static_cast<wxChoice*>(of(MainGadget::ComboContributor));
    categories_ = static_cast<wxListBox*>(of(MainGadget::ListCategories));
    buttonReload_ = static_cast<wxBitmapButton*>(of(MainGadget::ButtonReload));
    contributions_ = static_cast<ContributionListView*>(of(MainGadget::ListContributions));
    details_ = static_cast<wxScrolledWindow*>(of(MainGadget::DetailsArea));
}

// Needs the list that BuildGadgets creates, and the window already at its opening size, because
// the description width is worked out from the client area.
void MainWindow::BuildContributionColumns() {
    // The headers are built once, in the language in force now; they keep it.
    // The description is as wide as the opening size makes it, so that the
    // first size event leaves the columns as they are.
    const wxSize inner = GetClientSize();
    const int descriptionWidth = ResizeRule(inner.x, inner.y).descriptionColumnWidth;
    // The position in ContributionColumns becomes the column number in the list, so
    // DescriptionColumn has to change along with any reordering.
    for (std::size_t column = 0; column < ContributionColumns.size(); ++column) {
        contributions_->AppendColumn(ToWx(ContributionColumns[column].header()), wxLIST_FORMAT_LEFT,
                                     column == DescriptionColumn ? descriptionWidth : ContributionColumns[column].width);
    }
}

// The details gadgets come from their members because they can be replaced while the window lives,
// and the link may be null. Everything else is looked up in gadgets_ without a bounds check, so
// BuildGadgets must have run first.
wxWindow* MainWindow::Gadget(MainGadget gadget) const {
    switch (gadget) {
        case MainGadget::DetailsTitle: return detailsTitle_;
        case MainGadget::DetailsLink: return detailsLink_;
        case MainGadget::DetailsText: return detailsText_;
        default: return gadgets_[static_cast<std::size_t>(gadget)];
    }
}

}  // namespace zqc
