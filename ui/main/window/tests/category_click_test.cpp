// A real click on the category row that is already selected.

#include <gtest/gtest.h>

#include <wx/listbox.h>
#include <wx/uiaction.h>

#include "tests/support/gui/gui_test.h"
#include "ui/main/window/tests/main_window_fixture.h"

namespace zqc::test {
namespace {

using CategoryClickTest = MainWindowTest;

TEST_F(CategoryClickTest, ClickOnTheSelectedRowRefillsTheList) {
    FillRecords(5);
    Open();
    FillLists();
    ChooseCategory(0);
    ASSERT_EQ(ShownRecords().size(), 5u);
    window->Raise();
    WaitUntil([this] { return window->IsActive(); }, std::chrono::milliseconds(1000));

    // A change the list has not taken up yet: only a refill shows it.
    session.preferences.PostShow = 2;
    wxListBox& categories = window->categoryList();
    const wxPoint onRow = categories.ClientToScreen(wxPoint(30, 8));
    ASSERT_EQ(categories.HitTest(categories.ScreenToClient(onRow)), 0);
    wxUIActionSimulator input;
    input.MouseMove(onRow);
    input.MouseClick();
    input.MouseMove(onRow);  // the simulator sends its last request with the next one
    EXPECT_TRUE(WaitUntil([this] { return ShownRecords().size() == 2u; })) << "the list was not refilled";
    EXPECT_EQ(categories.GetSelection(), 0);

    // A click beside the rows of a list that has fewer rows than room is no click on a row.
    session.preferences.PostShow = 3;
    categories.Set(wxArrayString(1, "only row"));
    categories.SetSelection(0);
    const wxPoint belowRows = categories.ClientToScreen(wxPoint(30, categories.GetClientSize().y - 5));
    input.MouseMove(belowRows);
    input.MouseClick();
    input.MouseMove(belowRows);
    PumpEvents(std::chrono::milliseconds(300));
    EXPECT_EQ(ShownRecords().size(), 2u);
}

}  // namespace
}  // namespace zqc::test
