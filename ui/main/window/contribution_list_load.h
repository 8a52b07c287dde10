#pragma once
// The main window's list load: the request for the list and the fills of the
// category list, the contributor combo and the contribution list from the
// library it brings, with what those fills keep between them.

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "protocol/transport.h"

namespace zqc {

struct Session;
class MainWindow;

class ContributionListLoad {
public:
    /// window's gadgets are looked up at each fill, so the load may be made
    /// before they are; rowsReplaced runs after each refill of the rows.
    ContributionListLoad(MainWindow& window, Session& session, std::function<void()> rowsReplaced);

    /// Rebuilds the category rows from the counts (copying the category table
    /// into the library first); afterwards no row is selected.
    void FillCategoryList();
    /// Fills the contributor combo from the library's names, "Alls" first and
    /// selected.
    void FillContributorCombo();
    /// Refills the contribution list with the records that pass the filters,
    /// newest first; no row is selected afterwards.
    void FillContributionList(int categoryRow);
    /// The same refill for the category row selected now (all when none is).
    void RefillFromFilters();
    /// Requests the list and refills the lists; a message and the busy state
    /// when the server is unreachable.
    void Load();
    /// The same load, its exchange already under way: waits for its answer
    /// under the wait cursor unless it is in already.
    void Load(std::future<ExchangeResult> started);

    /// True while the rows are being replaced: the list's own events then
    /// select nothing.
    bool Refilling() const { return refilling_; }

private:
    void ReplaceContributionRows(std::vector<int> rows);

    MainWindow& window_;
    Session& session_;
    std::function<void()> rowsReplaced_;
    std::vector<std::string> contributorNames_;  // rows 1 and on of the combo
    bool refilling_ = false;
};

}  // namespace zqc
