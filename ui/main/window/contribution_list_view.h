#pragma once
// ListContributions: a virtual report list over the library's records. It
// holds only the record indexes of its rows; the texts and icons are read from
// the records when a row is drawn, so that a refill of a large library costs
// no more than the filter itself.

#include <wx/listctrl.h>

#include <memory>
#include <optional>
#include <vector>

#include "protocol/contribution.h"
#include "listing/contribution_filter.h"

class wxImageList;

namespace zqc {

class ListAccessible;

class ContributionListView final : public wxListCtrl {
public:
    /// A report list with a header, single selection, the row icons in its
    /// small image list; it shows the records of library.
    ContributionListView(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                         const ContributionLibrary& library);
    ~ContributionListView() override;

    /// Replaces every row: rows[k] is the index in library.Contributions of the
    /// record shown at row k. Afterwards no row is selected or current.
    void SetRows(std::vector<int> rows);

    /// Number of rows shown.
    int RowCount() const { return static_cast<int>(rows_.size()); }

    /// The record index of row (its item data); nothing for a row that does not exist.
    std::optional<int> RecordIndexOfRow(long row) const;

    /// The selected row, or nothing.
    std::optional<long> SelectedRow() const;

    /// Selects row alone and makes it current.
    void SelectRow(long row);

    /// Row k's text in column; what the list draws.
    wxString OnGetItemText(long item, long column) const override;
    /// Row k's icon in the image list (a clear one for a row without picture).
    int OnGetItemImage(long item) const override;

    /// The image list's index of a row icon.
    int ImageOf(RowIcon icon) const;

    /// What a screen reader calls row's picture, in the language in force; empty without one.
    wxString PictureNameOfRow(long row) const;
    /// What a screen reader calls the list.
    void SetAccessibleName(const wxString& name);

private:
    const ContributionLibrary& library_;
    std::vector<int> rows_;
    wxImageList* images_ = nullptr;
    int imageOf_[6] = {-1, -1, -1, -1, -1, -1};  // by RowIcon
    std::unique_ptr<ListAccessible> accessible_;  // null where the toolkit's list tells its rows itself
};

}  // namespace zqc
