// The yardstick of the start-up measure (bench/startup_paint.sh): the least a
// wxWidgets program with a frame and a filled report list does before its
// first painted selection. It shows 50 rows of four columns, the first one
// selected, like the main window's list after its load, and reads nothing.

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

namespace {

constexpr long RowCount = 50;

class RowsList final : public wxListCtrl {
public:
    explicit RowsList(wxWindow* parent)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_SUNKEN) {
        AppendColumn("Date", wxLIST_FORMAT_LEFT, 130);
        AppendColumn("Version", wxLIST_FORMAT_LEFT, 60);
        AppendColumn("Description", wxLIST_FORMAT_LEFT, 300);
        AppendColumn("Contributor", wxLIST_FORMAT_LEFT, 120);
        SetItemCount(RowCount);
    }

private:
    wxString OnGetItemText(long item, long column) const override {
        return wxString::Format("Row %ld, column %ld", item, column);
    }
};

class MinimalListApp final : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Minimal list frame", wxDefaultPosition, wxSize(800, 600));
        auto* list = new RowsList(frame);
        list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        frame->Show();
        list->SetFocus();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(MinimalListApp);
