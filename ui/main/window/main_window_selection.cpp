// MainWindow: the selected contribution, the toolbar's enabled state and the
// busy state.

#include <wx/bmpbuttn.h>

#include "ui/common/session.h"
#include "ui/common/wx_text.h"
#include "ui/main/selection.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/main_window.h"

namespace zqc {

void MainWindow::SelectContribution() {
    // Without a selected row (an empty list, a refill, a click beside the rows)
    // the last selected contribution stays the current one, so that no action
    // can work on a contribution the user did not pick.
    const std::optional<long> row = contributions_->SelectedRow();
    if (!row) return;
    const std::optional<int> index = contributions_->RecordIndexOfRow(*row);
    if (!index || *index < 0 || *index >= session_.library.ContributionCount()) return;
    const Contribution record = session_.library.Contributions[static_cast<std::size_t>(*index)];

    AppState& state = session_.state;
    state.selectedIndex = *index;
    state.selectedExtension = SelectedExtension(record.file);
    const SelectionButtons buttons = SelectionButtonStates(state.selectedExtension, record, session_.preferences.User,
                                                           session_.preferences.Password);
    if (!state.busy) {
        Gadget(MainGadget::ButtonView)->Enable(buttons.viewAndCopyEnabled);
        Gadget(MainGadget::ButtonCopy)->Enable(buttons.viewAndCopyEnabled);
        Gadget(MainGadget::ButtonCopy)->SetToolTip(ToWx(buttons.copyTip()));
    }
    CopyToSelected(record, session_.selected);
    if (!state.busy) {
        Gadget(MainGadget::ButtonEdit)->Enable(buttons.editAndDeleteEnabled);
        Gadget(MainGadget::ButtonDelete)->Enable(buttons.editAndDeleteEnabled);
        Gadget(MainGadget::ButtonDownload)->Enable();
    }
}

void MainWindow::SetBusy(bool busy) {
    session_.state.busy = busy;
    // The focus goes to the list before the buttons are disabled: a toolkit
    // that moves the focus off a control being disabled (wxMSW passes it to
    // the next Tab stop, an OS box or the combo) would otherwise run that
    // gadget's handlers between the click and the action it started.
    contributions_->SetFocus();
    // Only New and Preferences need no row; SelectContribution sets the rest
    // for the selected one.
    EnableToolbar(!busy, contributions_->SelectedRow().has_value());
    SelectContribution();
}

void MainWindow::ShowSavedContribution(const std::string& xmlfile) {
    const auto& records = session_.library.Contributions;
    for (long row = 0; row < contributions_->RowCount(); ++row) {
        const std::optional<int> index = contributions_->RecordIndexOfRow(row);
        if (index && *index >= 0 && *index < session_.library.ContributionCount() &&
            records[static_cast<std::size_t>(*index)].xmlfile == xmlfile) {
            contributions_->SelectRow(row);
            SelectContribution();
            ShowDetails();
            return;
        }
    }
    // Hidden by the filters: the details show it all the same, as saved.
    for (const Contribution& record : records) {
        if (record.xmlfile == xmlfile) {
            CopyToSelected(record, session_.selected);
            ShowDetails();
            return;
        }
    }
}

void MainWindow::SelectTopContribution() {
    if (contributions_->RowCount() > 0) {
        contributions_->SelectRow(0);
        // The same as a selection by the user, whether or not the toolkit
        // reported the programmatic one.
        SelectContribution();
        ShowDetails();
    }
    contributions_->SetFocus();
    // The list lays its rows out when it is next idle, after its next drawing,
    // which it would leave empty for that; a size event has it done now, so
    // that the window's first drawing shows the rows.
    contributions_->SendSizeEvent();
}

}  // namespace zqc
