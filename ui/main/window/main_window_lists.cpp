// MainWindow: the category list, the contributor combo, the contribution list
// and the list load that refills them.

#include <future>
#include <utility>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>

#include "core/common_texts.h"
#include "protocol/list.h"
#include "protocol/transport.h"
#include "ui/common/session.h"
#include "ui/common/ui_services.h"
#include "ui/common/wx_text.h"
#include "listing/contribution_filter.h"
#include "ui/main/main_texts.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/main_window.h"
#include "ui/main/window/server_wait.h"

namespace zqc {

void MainWindow::FillCategoryList() {
    // The list load finds categories through this copy of the table.
    CopyCategoryTable(session_.library.categories);
    wxArrayString rows;
    for (const std::string& row : CategoryListRows(session_.library)) rows.Add(ToWx(row));
    categories_->Set(rows);
    categories_->SetSelection(wxNOT_FOUND);
}

void MainWindow::FillContributorCombo() {
    contributorNames_ = session_.library.contributors;
    wxArrayString rows;
    rows.Add(ToWx(MainTexts::ContributorAll()));
    for (const std::string& name : contributorNames_) rows.Add(ToWx(name));
    contributors_->Set(rows);
    contributors_->SetSelection(0);
}

void MainWindow::FillContributionList(int categoryRow) {
    ContributionFilter filter;
    filter.checkWindows = checkWindows_->GetValue();
    filter.checkLinux = checkLinux_->GetValue();
    filter.checkMac = checkMac_->GetValue();
    const int contributorRow = contributors_->GetSelection();
    if (contributorRow >= 1 && static_cast<std::size_t>(contributorRow) <= contributorNames_.size()) {
        filter.contributor = contributorNames_[static_cast<std::size_t>(contributorRow - 1)];
    }
    filter.categoryRow = categoryRow;
    filter.postShow = session_.preferences.PostShow;
    ReplaceContributionRows(FilterContributions(session_.library, filter));
}

void MainWindow::ReplaceContributionRows(std::vector<int> rows) {
    // Emptying the list reports the lost selection; a refill must neither
    // select nor show anything.
    refilling_ = true;
    contributions_->SetRows(std::move(rows));
    refilling_ = false;
    if (!session_.state.busy) EnableToolbar(true, false);
}

void MainWindow::LoadContributionList() { LoadContributionList(StartListExchange(session_.server, session_.timeouts)); }

void MainWindow::LoadContributionList(std::future<ExchangeResult> started) {
    ResetCounts(session_.library);
    ReplaceContributionRows({});
    ExchangeResult result;
    // An answer already in needs no wait cursor.
    if (ExchangeAnswered(started)) {
        result = started.get();
    } else {
        WaitForServer(*this, [&] { result = started.get(); });
    }
    // A server that failed, stalled or sent too much gives no library: shown
    // like an unreachable one, never as an empty list.
    const ListLoadOutcome outcome = CheckListExchange(result);
    if (outcome != ListLoadResult::Loaded) {
        Ui().ShowMessage(this, CommonTexts::MessageTitle(), ListLoadFailureText(outcome, session_.server),
                         MessageButtons::Ok);
        SetBusy(true);
        return;
    }
    SetBusy(false);
    ApplyListAnswer(session_.library, std::move(result.answer));
    FillCategoryList();
    FillContributionList(CategoryRowAll);
}

void MainWindow::RefillFromFilters() {
    const int row = categories_->GetSelection();
    FillContributionList(row == wxNOT_FOUND ? CategoryRowAll : row);
}

}  // namespace zqc
