// The Windows drop-down list: a combo box whose open list has the height it
// is given rather than a whole number of rows of the system's choosing.

#include "ui/common/drop_list.h"

#include <windows.h>
#include <wx/combobox.h>

namespace zqc {

namespace {

class DropList final : public wxChoice {
public:
    DropList(wxWindow* parent, int id, wxPoint place, wxSize size, int listHeight) : listHeight_(listHeight) {
        Create(parent, id, place, size, 0, nullptr);
    }

protected:
    WXDWORD MSWGetStyle(long style, WXDWORD* extendedStyle) const override {
        return wxChoice::MSWGetStyle(style, extendedStyle) | CBS_NOINTEGRALHEIGHT;
    }

    // The height Windows is given covers the closed box and its open list;
    // the toolkit's own makes room for up to 30 rows.
    void DoMoveWindow(int x, int y, int width, int height) override {
        if (width < 0) return;
        if (listHeight_ <= 0) {
            wxChoice::DoMoveWindow(x, y, width, height);
            return;
        }
        wxControl::DoMoveWindow(x, y, width, height + listHeight_);
    }

    // wxChoice reports neither the opening nor the closing of its list.
    bool MSWCommand(WXUINT param, WXWORD id) override {
        if (param == CBN_DROPDOWN || param == CBN_CLOSEUP) {
            wxCommandEvent event(param == CBN_DROPDOWN ? wxEVT_COMBOBOX_DROPDOWN : wxEVT_COMBOBOX_CLOSEUP, GetId());
            event.SetEventObject(this);
            HandleWindowEvent(event);
        }
        return wxChoice::MSWCommand(param, id);
    }

private:
    int listHeight_;
};

}  // namespace

wxChoice* NewDropList(wxWindow* parent, int id, wxPoint place, wxSize size, int listHeight) {
    return new DropList(parent, id, place, size, listHeight);
}

}  // namespace zqc
