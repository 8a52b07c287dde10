// The category list, the contributor combo and the contribution list, and how
// the filters drive the list.

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>

#include "tests/support/gui/gui_test.h"
#include "ui/common/wx_text.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/tests/main_window_fixture.h"

namespace zqc::test {
namespace {

// Both ends are included, so Descending(119, 70) yields 50 indexes and Descending(5, 5) yields
// one. When from is below to the loop never runs and the result is empty.
std::vector<int> Descending(int from, int to) {
    std::vector<int> rows;
    for (int i = from; i >= to; --i) rows.push_back(i);
    return rows;
}

// Every test here starts with the window open, all three lists filled, PostShow at 0 and no
// category or contributor filter. Tests that change records afterwards must call LoadRecords
// before a refill can show the change.
class ListFillTest : public MainWindowTest {
protected:
    // 120 records; every third is not for Windows; records 100 to 119 are bob's.
    void SetUp() override {
        MainWindowTest::SetUp();
        FillRecords(120);
        for (int i = 0; i < 120; ++i) {
            RecordText& record = records[static_cast<std::size_t>(i)];
            if (i % 3 == 0) record.tagwindow = "0";
            if (i >= 100) record.contributor = "bob";
        }
        // 118 leaves a remainder of 1 when divided by 3, so it stays a Windows record, while 117
        // divides evenly and does not. Both lie in bob's range, which the combined filters below
        // depend on.
        records[118].category = "C032";  // XML
        records[117].file = "code.zq";
        // FillRecords loaded the records before these edits were made. Open loads them again, and
        // that is how the edits reach the library.
        Open();
        FillLists();
    }
};

// PostShow counts back from the newest record: 50 of 120 leaves 119 down to 70. Zero sets no
// limit, a number above the total shows everything, and a negative one shows nothing.
TEST_F(ListFillTest, PostShowConsidersTheMostRecentNewestFirst) {
    EXPECT_EQ(ShownRecords(), Descending(119, 0));
    session.preferences.PostShow = 50;
    window->FillContributionList(CategoryRowAll);
    EXPECT_EQ(ShownRecords(), Descending(119, 70));
    // The row for all categories still names the whole library, because the limit applies to the
    // contribution list and not to the count in the label.
    EXPECT_EQ(FromWx(window->categoryList().GetString(0)), "Tous (120)");
    session.preferences.PostShow = 500;
    window->FillContributionList(CategoryRowAll);
    EXPECT_EQ(ShownRecords().size(), 120u);
    session.preferences.PostShow = -1;
    window->FillContributionList(CategoryRowAll);
    EXPECT_TRUE(ShownRecords().empty());
}

// The limit comes first and the filter second. Records 119 to 70 are considered, the 16 multiples
// of 3 from 72 to 117 drop out, and 34 rows remain. Filtering first would have filled the list up
// to 50 with records older than 70.
TEST_F(ListFillTest, WindowsBoxWithPostShowLooksOnlyAtTheMostRecent) {
    session.preferences.PostShow = 50;
    SetCheck(CheckWindows, true);
    std::vector<int> expected;
    for (int i = 119; i >= 70; --i) {
        if (i % 3 != 0) expected.push_back(i);
    }
    EXPECT_EQ(ShownRecords(), expected);
    SetCheck(CheckWindows, false);
    EXPECT_EQ(ShownRecords(), Descending(119, 70));
}

// A tag of "0" and an empty tag both count as not marked. Record 119 lacks Linux and record 118
// lacks Mac, so the top rows tell which boxes were applied.
TEST_F(ListFillTest, EachOperatingSystemBoxRefillsTheList) {
    records[119].taglinux = "0";
    records[118].tagmac = "";
    // SetCheck refills from the library and does not load records itself, so the two edits have to
    // be loaded here.
    LoadRecords();
    SetCheck(CheckLinux, true);
    EXPECT_EQ(ShownRecords().front(), 118);
    SetCheck(CheckLinux, false);
    SetCheck(CheckMac, true);
    EXPECT_EQ(ShownRecords().front(), 119);
    EXPECT_EQ(ShownRecords()[1], 117);
    SetCheck(CheckLinux, true);  // both: marked for both only
    EXPECT_EQ(ShownRecords().front(), 117);
}

// The filters are joined by "and", and each choice keeps the ones made before it. Combo row 0
// stands for everyone, row 1 is alice and row 2 is bob.
TEST_F(ListFillTest, ContributorCategoryAndCodeOnlyCombine) {
    ChooseContributor(2);  // bob
    EXPECT_EQ(ShownRecords(), Descending(119, 100));
    ChooseCategory(37);  // XML
    EXPECT_EQ(ShownRecords(), std::vector<int>{118});
    // Row 1 is no category of its own. It picks records by their file, here the "code.zq" of
    // record 117, which still has the Graphics category.
    ChooseCategory(1);  // code only
    EXPECT_EQ(ShownRecords(), std::vector<int>{117});
    SetCheck(CheckWindows, true);  // 117 is 3 x 39: not for Windows
    EXPECT_TRUE(ShownRecords().empty());
    SetCheck(CheckWindows, false);
    ChooseContributor(1);  // alice has no code
    EXPECT_TRUE(ShownRecords().empty());
    // The Windows box is already off, so row 0 in both lists lifts the last filters and all 120
    // records return.
    ChooseContributor(0);
    ChooseCategory(0);
    EXPECT_EQ(ShownRecords().size(), 120u);
}

// With no row selected the list box reports wxNOT_FOUND, and the refill must read that as row 0.
// Had the earlier XML choice lingered, record 118 alone would be shown instead of bob's 20.
TEST_F(ListFillTest, BoxesAndComboUseRowZeroWhenNoCategoryIsSelected) {
    ChooseCategory(37);
    window->FillCategoryList();  // a reload: no row selected
    EXPECT_EQ(window->categoryList().GetSelection(), wxNOT_FOUND);
    ChooseContributor(2);
    EXPECT_EQ(ShownRecords(), Descending(119, 100));
}

TEST_F(ListFillTest, ComboReportsEveryEventKindAsARefill) {
    for (const auto& type : {wxEVT_COMBOBOX_DROPDOWN, wxEVT_COMBOBOX_CLOSEUP}) {
        window->contributorCombo().SetSelection(0);
        window->FillContributionList(CategoryRowAll);
        ASSERT_EQ(ShownRecords().size(), 120u);
        window->contributorCombo().SetSelection(2);
        wxCommandEvent event(type, IdOf(ComboContributor));
        Send(window->contributorCombo(), event);
        EXPECT_EQ(ShownRecords().size(), 20u);
    }
    for (const auto& type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS}) {
        window->contributorCombo().SetSelection(0);
        window->FillContributionList(CategoryRowAll);
        window->contributorCombo().SetSelection(2);
        wxFocusEvent event(type, IdOf(ComboContributor));
        Send(window->contributorCombo(), event);
        EXPECT_EQ(ShownRecords().size(), 20u);
    }
}

// A check box reports its clicks only: the focus passing through it changes
// no filter, so the list keeps its rows and its selection.
TEST_F(ListFillTest, CheckBoxFocusChangesDoNotRefill) {
    auto& box = *static_cast<wxCheckBox*>(window->FindWindow(IdOf(CheckMac)));
    window->contributorCombo().SetSelection(0);
    window->FillContributionList(CategoryRowAll);
    window->contributorCombo().SetSelection(2);
    for (const auto& type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS}) {
        wxFocusEvent focus(type, IdOf(CheckMac));
        Send(box, focus);
        EXPECT_EQ(ShownRecords().size(), 120u);
    }
    wxCommandEvent click(wxEVT_CHECKBOX, IdOf(CheckMac));
    Send(box, click);
    EXPECT_EQ(ShownRecords().size(), 20u);
}

// Rows run newest first, so row r shows record 119 - r: row 2 is record 117 and row 3 is record
// 116.
TEST_F(ListFillTest, RowsShowTheirColumnsAndIcons) {
    RecordText& link = records[119];
    // Records 119 and 118 share this category and differ in the file name. The empty name leads to
    // the link picture, the .zip name to the zip picture.
    link.category = "C901";
    link.file = "";
    RecordText& zip = records[118];
    zip.category = "C901";
    zip.file = "bundle.zip";
    records[117].file = "CODE.ZQ";
    records[116].file = "code.zqi";
    LoadRecords();
    window->FillContributionList(CategoryRowAll);
    ContributionListView& list = window->contributionList();
    // This is the UTC reading of 1300000000, the date that MakeRecord gives every record. The
    // stamp in the record's file names, 1300000119, would read 07:08.
    EXPECT_EQ(FromWx(list.GetItemText(0, 0)), "13 03 2011 (07:06)");
    // Record 119 has the version "4.60" like the others, yet its column stays blank, while row 2
    // shows the version.
    EXPECT_EQ(FromWx(list.GetItemText(0, 1)), "");
    EXPECT_EQ(FromWx(list.GetItemText(2, 1)), "4.60");
    EXPECT_EQ(FromWx(list.GetItemText(3, 2)), "Short 116");
    EXPECT_EQ(FromWx(list.GetItemText(3, 3)), "bob");
    EXPECT_EQ(FromWx(list.GetItemText(3, 4)), "Graphics");
    const int none = list.ImageOf(RowIcon::None);
    EXPECT_EQ(list.OnGetItemImage(0), list.ImageOf(RowIcon::Link));
    EXPECT_EQ(list.OnGetItemImage(1), list.ImageOf(RowIcon::Zip));
    EXPECT_EQ(list.OnGetItemImage(2), none);  // .ZQ in capitals
    // The extension .zqi gets the same code picture as a lower-case .zq.
    EXPECT_EQ(list.OnGetItemImage(3), list.ImageOf(RowIcon::Code));
    EXPECT_EQ(list.OnGetItemImage(4), none);  // .txt
    // Every picture decoded: each kind has its own image, none the clear one.
    for (RowIcon icon : {RowIcon::Zip, RowIcon::Chm, RowIcon::Pdf, RowIcon::Code, RowIcon::Link}) {
        EXPECT_NE(list.ImageOf(icon), none);
    }
    EXPECT_NE(list.ImageOf(RowIcon::Link), list.ImageOf(RowIcon::Zip));
    EXPECT_EQ(list.RecordIndexOfRow(3), 116);
    // Rows end at 119, so row 120 is the first one past the list. It gives an empty optional and
    // not some record's index.
    EXPECT_FALSE(list.RecordIndexOfRow(120).has_value());
}

TEST_F(ListFillTest, CategoryRowsAndContributorRows) {
    session.library.CodeOnlyCount = 7;
    session.library.categories[37].count = 1;
    window->FillCategoryList();
    wxListBox& categories = window->categoryList();
    ASSERT_EQ(categories.GetCount(), 38u);
    EXPECT_EQ(FromWx(categories.GetString(0)), "Tous (120)");
    EXPECT_EQ(FromWx(categories.GetString(1)), "Code seul (7)");
    EXPECT_EQ(FromWx(categories.GetString(37)), "XML (1)");
    EXPECT_EQ(categories.GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(session.library.categories[37].code, "C032");

    wxChoice& combo = window->contributorCombo();
    ASSERT_EQ(combo.GetCount(), 3u);
    EXPECT_EQ(FromWx(combo.GetString(0)), "Tous");
    EXPECT_EQ(FromWx(combo.GetString(2)), "bob");
    EXPECT_EQ(combo.GetSelection(), 0);
}

// The names differ in the case of one letter and carry the single byte E9 for the accent. Row 2 is
// contributors[1], because row 0 is taken by "Tous", and it must match record 119 and not record
// 118.
TEST_F(ListFillTest, ContributorNamesMatchExactlyWithAccents) {
    records[119].contributor = "Andr\xE9";
    records[118].contributor = "andr\xE9";
    LoadRecords();
    // The names are set after LoadRecords so that the list written here is the one the combo is
    // filled from.
    session.library.contributors = {"alice", "Andr\xE9", "andr\xE9", "bob"};
    window->FillContributorCombo();
    ChooseContributor(2);
    EXPECT_EQ(FromWx(window->contributorCombo().GetString(2)), "Andr\xE9");
    EXPECT_EQ(ShownRecords(), std::vector<int>{119});
}

// Row 3 is record 116, which is marked for Windows and survives the filter, moving up to row 2.
// The refill still drops the selection, and the details keep describing record 116.
TEST_F(ListFillTest, RefillLeavesNoSelectionAndTheDetailsAsTheyAre) {
    ClickRow(3);
    const std::string shown = session.selected.sdescription;
    // The pointer is kept to compare it later: the same widget after a refill means that the
    // details were not built anew.
    wxWindow* title = window->Gadget(MainGadget::DetailsTitle);
    ASSERT_NE(title, nullptr);
    SetCheck(CheckWindows, true);
    EXPECT_FALSE(window->contributionList().SelectedRow().has_value());
    EXPECT_EQ(session.selected.sdescription, shown);
    EXPECT_EQ(window->Gadget(MainGadget::DetailsTitle), title);
    // Removing every row (PostShow below zero) does not select or show either.
    session.preferences.PostShow = -1;
    window->FillContributionList(CategoryRowAll);
    // Any selection event that emptying the list has queued is handled here, before the details
    // are compared.
    PumpEvents();
    EXPECT_EQ(window->contributionList().GetItemCount(), 0);
    EXPECT_EQ(session.selected.sdescription, shown);
    EXPECT_EQ(window->Gadget(MainGadget::DetailsTitle), title);
}

}  // namespace
}  // namespace zqc::test
