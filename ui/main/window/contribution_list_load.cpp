// The main window's list load and the fills of its three lists.

#include "ui/main/window/contribution_list_load.h"

#include <utility>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>

#include "core/common_texts.h"
#include "listing/contribution_filter.h"
#include "protocol/list.h"
#include "ui/common/session.h"
#include "ui/common/ui_services.h"
#include "ui/common/wx_text.h"
#include "ui/main/main_texts.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/main_window.h"
#include "ui/main/window/server_wait.h"

namespace zqc {

// The window and session are held by reference and must outlive this object. rowsReplaced is
// called without a check, so it must not be empty.
ContributionListLoad::ContributionListLoad(MainWindow& window, Session& session, std::function<void()> rowsReplaced)
    : window_(window), session_(session), rowsReplaced_(std::move(rowsReplaced)) {}

void ContributionListLoad::FillCategoryList() {
    // The list load finds categories through this copy of the table.
    CopyCategoryTable(session_.library.categories);
    wxArrayString rows;
    for (const std::string& row : CategoryListRows(session_.library)) rows.Add(ToWx(row));
    wxListBox& categories = window_.categoryList();
    categories.Set(rows);
    // No row is left selected, which RefillFromFilters reads as all categories.
    categories.SetSelection(wxNOT_FOUND);
}

void ContributionListLoad::FillContributorCombo() {
    // This copy keeps the names in the order of the combo's rows, so a row can be turned back into
    // a name whatever happens to the library later.
    contributorNames_ = session_.library.contributors;
    wxArrayString rows;
    rows.Add(ToWx(MainTexts::ContributorAll()));
    for (const std::string& name : contributorNames_) rows.Add(ToWx(name));
    wxChoice& contributors = window_.contributorCombo();
    contributors.Set(rows);
    contributors.SetSelection(0);
}

// The category row is a parameter, not read from the list, so that Load can ask for all
// categories; the other filters are read from the gadgets.
void ContributionListLoad::FillContributionList(int categoryRow) {
    const auto checked = [this](MainGadget box) { return static_cast<wxCheckBox*>(window_.Gadget(box))->GetValue(); };
    ContributionFilter filter;
    filter.checkWindows = checked(MainGadget::CheckWindows);
    filter.checkLinux = checked(MainGadget::CheckLinux);
    filter.checkMac = checked(MainGadget::CheckMac);
    const int contributorRow = window_.contributorCombo().GetSelection();
    // Row 0 means every contributor and no selection is -1; both leave the contributor filter at
    // its default. Row 3 gives contributorNames_[2].
    if (contributorRow >= 1 && static_cast<std::size_t>(contributorRow) <= contributorNames_.size()) {
        filter.contributor = contributorNames_[static_cast<std::size_t>(contributorRow - 1)];
    }
    filter.categoryRow = categoryRow;
    filter.postShow = session_.preferences.PostShow;
    ReplaceContributionRows(FilterContributions(session_.library, filter));
}

void ContributionListLoad::RefillFromFilters() {
    const int row = window_.categoryList().GetSelection();
    FillContributionList(row == wxNOT_FOUND ? CategoryRowAll : row);
}

void ContributionListLoad::ReplaceContributionRows(std::vector<int> rows) {
    // Emptying the list reports the lost selection; a refill must neither
    // select nor show anything.
    refilling_ = true;
    window_.contributionList().SetRows(std::move(rows));
    refilling_ = false;
    // Runs after the flag is cleared, so what the callback does is no longer taken for part of the
    // refill.
    rowsReplaced_();
}

void ContributionListLoad::Load() { Load(StartListExchange(session_.server, session_.timeouts)); }

// Takes an exchange that is already under way. The counts and rows are cleared before the wait, so
// the old list is gone whether the load succeeds or fails.
void ContributionListLoad::Load(std::future<ExchangeResult> started) {
    ResetCounts(session_.library);
    ReplaceContributionRows({});
    ExchangeResult result;
    // An answer already in needs no wait cursor.
    if (ExchangeAnswered(started)) {
        // A future gives its result once, so exactly one of the two branches calls get.
        result = started.get();
    } else {
        WaitForServer(window_, [&] { result = started.get(); });
    }
    // A server that failed, stalled or sent too much gives no library: shown
    // like an unreachable one, never as an empty list.
    const ListLoadOutcome outcome = CheckListExchange(result);
    if (outcome != ListLoadResult::Loaded) {
        Ui().ShowMessage(&window_, CommonTexts::MessageTitle(), ListLoadFailureText(outcome, session_.server),
                         MessageButtons::Ok);
        // After a failure the window stays busy with an empty list until a later load gets through
        // to SetBusy(false).
        window_.SetBusy(true);
        return;
    }
    window_.SetBusy(false);
    // The library must be filled first, since both fills read from it. The contributor combo and
    // the system check boxes are left as they are, so their choices still filter the new rows.
    ApplyListAnswer(session_.library, std::move(result.answer));
    FillCategoryList();
    FillContributionList(CategoryRowAll);
}

}  // namespace zqc
