#include "ui/main/window/contribution_list_view.h"

#include <wx/image.h>
#include <wx/imaglist.h>

#include <algorithm>
#include <iterator>

#include "ui/accessible/accessible.h"
#include "ui/common/icon_bitmaps.h"
#include "ui/common/wx_text.h"
#include "listing/contribution_filter.h"
#include "ui/main/main_texts.h"

namespace zqc {

namespace {

struct RowPicture {
    RowIcon icon;
    IconId picture;
    TextPair name;
};

constexpr RowPicture RowPictures[] = {
    {RowIcon::Zip, IconId::Zip, MainTexts::PictureArchive}, {RowIcon::Chm, IconId::Chm, MainTexts::PictureHelp},
    {RowIcon::Pdf, IconId::Pdf, MainTexts::PicturePdf},     {RowIcon::Code, IconId::Code, MainTexts::PictureCode},
    {RowIcon::Link, IconId::Link, MainTexts::PictureLink},
};

// The first picture that decoded sets the size for the whole image list; 16 x 16 serves when none
// did.
wxSize SmallIconSize() {
    for (const RowPicture& row : RowPictures) {
        const wxBitmap& bitmap = SmallIconBitmap(row.picture);
        if (bitmap.IsOk()) return bitmap.GetSize();
    }
    return wxSize(16, 16);
}

}  // namespace

ContributionListView::ContributionListView(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                           const ContributionLibrary& library)
    : wxListCtrl(parent, id, position, size, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_SUNKEN),
      library_(library) {
    const wxSize iconSize = SmallIconSize();
    images_ = new wxImageList(iconSize.x, iconSize.y, true);
    // Rows without a picture get a clear one, so that every row's text starts
    // at the same place.
    wxImage clear(iconSize.x, iconSize.y);
    clear.InitAlpha();
    std::fill_n(clear.GetAlpha(), iconSize.x * iconSize.y, static_cast<unsigned char>(0));
    const int none = images_->Add(wxBitmap(clear));
    std::fill(std::begin(imageOf_), std::end(imageOf_), none);
    for (const RowPicture& row : RowPictures) {
        const wxBitmap& bitmap = SmallIconBitmap(row.picture);
        // A picture that could not be decoded leaves its rows with the clear one.
        if (bitmap.IsOk() && bitmap.GetSize() == iconSize) {
            imageOf_[static_cast<int>(row.icon)] = images_->Add(bitmap);
        }
    }
    SetImageList(images_, wxIMAGE_LIST_SMALL);
    // After a refill no row is selected, yet GTK's list keeps row 0 as its
    // current one, so that Down would go on to row 1: the first Down picks
    // the top row, as it does in the Windows list view.
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_DOWN && event.GetModifiers() == wxMOD_NONE && RowCount() > 0 && !SelectedRow()) {
            SelectRow(0);
        } else {
            event.Skip();
        }
    });
    // A click or a key tells the toolkit's selection events; a screen reader
    // learns of the new row from them.
    accessible_ = ExposeReportList(
        *this, [this](long row) { return PictureNameOfRow(row); },
        [this](long row) {
            SelectRow(row);
            wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, GetId());
            selected.SetEventObject(this);
            selected.m_itemIndex = row;
            ProcessWindowEvent(selected);
        });
    if (accessible_) {
        Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
            event.Skip();
            accessible_->SelectionChanged();
        });
    }
}

ContributionListView::~ContributionListView() {
    accessible_.reset();
    SetImageList(nullptr, wxIMAGE_LIST_SMALL);
    delete images_;
}

void ContributionListView::SetRows(std::vector<int> rows) {
    // Emptying first drops the selection and the current row; a virtual list
    // would otherwise keep the selection of a row number that stays in range.
    DeleteAllItems();
    rows_ = std::move(rows);
    SetItemCount(static_cast<long>(rows_.size()));
    if (accessible_) accessible_->RowsReplaced();
    Refresh();
}

std::optional<int> ContributionListView::RecordIndexOfRow(long row) const {
    if (row < 0 || row >= static_cast<long>(rows_.size())) return std::nullopt;
    return rows_[static_cast<std::size_t>(row)];
}

std::optional<long> ContributionListView::SelectedRow() const {
    // The search starts before row 0 and gives -1 when nothing is selected; with single selection
    // the first hit is the only one.
    const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0) return std::nullopt;
    return row;
}

void ContributionListView::SelectRow(long row) {
    SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EnsureVisible(row);
    if (accessible_) accessible_->SelectionChanged();
}

wxString ContributionListView::OnGetItemText(long item, long column) const {
    const std::optional<int> index = RecordIndexOfRow(item);
    // An index can outlast its record: if the library shrinks to 3 records, a row still holding
    // index 5 draws blank until SetRows is called again.
    if (!index || *index >= library_.ContributionCount() || column < 0 || column > 4) return wxString();
    return ToWx(
        ContributionRowColumn(library_.Contributions[static_cast<std::size_t>(*index)], static_cast<int>(column)));
}

int ContributionListView::OnGetItemImage(long item) const {
    const std::optional<int> index = RecordIndexOfRow(item);
    // -1 tells the toolkit to draw no image.
    if (!index || *index >= library_.ContributionCount()) return -1;
    return ImageOf(ContributionRowIcon(library_.Contributions[static_cast<std::size_t>(*index)]));
}

int ContributionListView::ImageOf(RowIcon icon) const { return imageOf_[static_cast<int>(icon)]; }

void ContributionListView::SetAccessibleName(const wxString& name) {
    if (accessible_) {
        accessible_->SetName(name);
    } else {
        zqc::SetAccessibleName(*this, name);
    }
}

wxString ContributionListView::PictureNameOfRow(long row) const {
    const std::optional<int> index = RecordIndexOfRow(row);
    if (!index || *index >= library_.ContributionCount()) return wxString();
    const RowIcon icon = ContributionRowIcon(library_.Contributions[static_cast<std::size_t>(*index)]);
    for (const RowPicture& picture : RowPictures) {
        if (picture.icon == icon) return ToWx(picture.name());
    }
    return wxString();
}

}  // namespace zqc
