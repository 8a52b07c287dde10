// MainWindow: which event of which gadget runs what (BindEvents), the
// contribution list's clicks and keys, and the Preferences shortcut.

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/listbox.h>
#include <wx/scrolwin.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

#include "ui/common/session.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/main_window.h"

namespace zqc {

void MainWindow::BindEvents() {
    // Window events; menu and shortcut events are left to the toolkit.
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) {
        if (!Handling()) return;
        RememberNormalGeometry();
        ResizeMainWindow();
    });
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        if (Handling()) RememberNormalGeometry();
        event.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) { CloseMainWindow(event.CanVeto()); });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetModifiers() == wxMOD_CONTROL && (event.GetKeyCode() == 'P' || event.GetKeyCode() == 'p')) {
            OnPreferencesShortcut();
        } else {
            event.Skip();
        }
    });

    // The toolbar: every action starts by setting the busy state and must end it.
    for (const ToolbarButton& button : Toolbar()) {
        const MainGadget gadget = button.gadget;
        Gadget(gadget)->Bind(wxEVT_BUTTON, [this, gadget, action = button.action](wxCommandEvent&) {
            SetBusy(true);
            if (actionObserver_) actionObserver_(gadget);
            action(*this);
        });
    }

    // The filters: every event that the OS boxes and the combo report refills
    // the list. A check box reports its clicks only: the focus passing through
    // it (as it does when the toolkit moves the focus off a button being
    // disabled) changes no filter and must not drop the selected row.
    for (wxCheckBox* box : {checkWindows_, checkLinux_, checkMac_}) BindRefillEvents(*box, {wxEVT_CHECKBOX});
    BindRefillEvents(*contributors_, {wxEVT_CHOICE, wxEVT_COMBOBOX_DROPDOWN, wxEVT_COMBOBOX_CLOSEUP,
                                      wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS});
    categories_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { listLoad_.RefillFromFilters(); });
    // A click on the row that is already selected changes no selection, so
    // the toolkit reports nothing; it refills all the same.
    auto pressedOnSelected = std::make_shared<bool>(false);
    categories_->Bind(wxEVT_LEFT_DOWN, [this, pressedOnSelected](wxMouseEvent& event) {
        const int row = categories_->HitTest(event.GetPosition());
        *pressedOnSelected = row != wxNOT_FOUND && row == categories_->GetSelection();
        event.Skip();
    });
    categories_->Bind(wxEVT_LEFT_UP, [this, pressedOnSelected](wxMouseEvent& event) {
        event.Skip();
        const bool click = std::exchange(*pressedOnSelected, false) &&
                           categories_->HitTest(event.GetPosition()) == categories_->GetSelection();
        if (click && Handling()) listLoad_.RefillFromFilters();
    });

    buttonReload_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { LoadContributionList(); });

    // The contribution list: every event it reports selects and shows.
    for (const auto& type :
         {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_ACTIVATED, wxEVT_LIST_ITEM_RIGHT_CLICK,
          wxEVT_LIST_ITEM_FOCUSED, wxEVT_LIST_BEGIN_DRAG, wxEVT_LIST_BEGIN_RDRAG}) {
        contributions_->Bind(type, [this](wxListEvent& event) {
            OnContributionListEvent();
            event.Skip();
        });
    }
    for (const auto& type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS}) {
        contributions_->Bind(type, [this](wxFocusEvent& event) {
            OnContributionListEvent();
            event.Skip();
        });
    }
    // Clicks beside the rows reach the list's inner windows only.
    for (wxWindow* inner : contributions_->GetChildren()) {
        for (const auto& type : {wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK}) {
            inner->Bind(type, [this](wxMouseEvent& event) {
                event.Skip();
                CallAfter([this] { OnContributionListEvent(); });
            });
        }
    }

    // The details area shows it has the focus with a dark ring inside its edge.
    details_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(details_);
        if (!details_->HasFocus()) return;
        dc.SetPen(wxPen(wxColour(0x1A, 0x1A, 0x1A)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(details_->GetClientSize()).Deflate(1));
    });
    for (const auto& type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS}) {
        details_->Bind(type, [this](wxFocusEvent& event) {
            details_->Refresh();
            event.Skip();
        });
    }

    checkStayOnTop_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ApplyStayOnTop(); });
    for (const auto& type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS}) {
        checkStayOnTop_->Bind(type, [this](wxFocusEvent& event) {
            if (Handling()) ApplyStayOnTop();
            event.Skip();
        });
    }
}

void MainWindow::BindRefillEvents(wxWindow& gadget, std::initializer_list<wxEventType> types) {
    for (const wxEventType type : types) {
        gadget.Bind(wxEventTypeTag<wxEvent>(type), [this](wxEvent& event) {
            event.Skip();
            if (Handling()) listLoad_.RefillFromFilters();
        });
    }
}

void MainWindow::OnContributionListEvent() {
    if (!Handling() || listLoad_.Refilling()) return;
    // Without a selected row the details keep what they show (nothing, before
    // the first selection), as the selected contribution does.
    if (!contributions_->SelectedRow()) {
        if (!session_.state.busy) EnableToolbar(true, false);
        return;
    }
    SelectContribution();
    ShowDetails();
}

void MainWindow::OnPreferencesShortcut() {
    // The same as a press of ButtonPreferences, which is not there while busy.
    wxWindow* button = Gadget(MainGadget::ButtonPreferences);
    if (button == nullptr || !button->IsEnabled()) return;
    wxCommandEvent press(wxEVT_BUTTON, IdOf(MainGadget::ButtonPreferences));
    press.SetEventObject(button);
    button->ProcessWindowEvent(press);
}


}  // namespace zqc
