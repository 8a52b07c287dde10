// The window as it opens: places, sizes, colours, fonts, texts; and how the
// gadgets follow a change of size.

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textentry.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>

#include <wx/app.h>

#include "tests/support/gui/gui_test.h"
#include "ui/common/look.h"
#include "ui/common/wx_text.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/tests/main_window_fixture.h"

namespace zqc::test {
namespace {

struct ExpectedPlace {
    MainGadget gadget;
    int x, y, width, height;
};

using LayoutTest = MainWindowTest;

TEST_F(LayoutTest, FirstSizeEventGivesTheOpeningLayout) {
    Open();
    EXPECT_EQ(window->GetClientSize(), wxSize(800, 600));
    const ExpectedPlace places[] = {
        {ButtonNew, 10, 5, 24, 24},
        {ButtonView, 35, 5, 24, 24},
        {ButtonEdit, 60, 5, 24, 24},
        {ButtonDelete, 85, 5, 24, 24},
        {ButtonCopy, 110, 5, 24, 24},
        {ButtonDownload, 135, 5, 24, 24},
        {ButtonPreferences, 160, 5, 24, 24},
        {LabelOS, 10, 45, 180, 22},
        {OSBox, 10, 70, 180, 80},
        {LabelContributors, 10, 160, 180, 22},
        {ComboContributor, 10, 184, 180, 22},
        {LabelCategories, 10, 219, 180, 23},
        {ListCategories, 10, 244, 180, 325},
        {ButtonReload, 195, 45, 22, 22},
        {LabelLast, 220, 45, 150, 22},
        {ListContributions, 195, 70, 600, 350},
        {DetailsArea, 195, 425, 600, 145},
        {LabelStayOnTop, 30, 575, 170, 22},
    };
    for (const ExpectedPlace& place : places) {
        SCOPED_TRACE(place.gadget);
        EXPECT_EQ(InnerRect(place.gadget), wxRect(place.x, place.y, place.width, place.height));
    }
    const wxRect list = InnerRect(ListContributions);
    EXPECT_EQ(list.GetRight() + 1, 795);
    EXPECT_EQ(list.GetBottom() + 1, 420);
    EXPECT_EQ(window->contributionList().GetColumnWidth(2), 130);
    EXPECT_EQ(InnerRect(CheckStayOnTop).GetPosition(), wxPoint(10, 575));
}

TEST_F(LayoutTest, CheckBoxesSitAtTheirPlacesInsideOSBox) {
    Open();
    wxWindow* box = window->FindWindow(IdOf(OSBox));
    const struct {
        MainGadget check;
        int y;
    } checks[] = {{CheckWindows, 8}, {CheckLinux, 32}, {CheckMac, 56}};
    for (const auto& check : checks) {
        wxWindow* gadget = window->FindWindow(IdOf(check.check));
        EXPECT_EQ(gadget->GetParent(), box);
        EXPECT_EQ(gadget->GetPosition(), wxPoint(10, check.y));
        // The toolkit draws check boxes larger than 13 x 13; never smaller.
        EXPECT_GE(gadget->GetSize().x, 13);
        EXPECT_GE(gadget->GetSize().y, 13);
    }
}

TEST_F(LayoutTest, ColoursFontsAndWindowTitle) {
    Open();
    EXPECT_EQ(FromWx(window->GetTitle()), "Zorqa Contribution (1.22)");
    EXPECT_EQ(window->GetBackgroundColour(), ToColour(WindowRgb));
    EXPECT_EQ(window->content().GetBackgroundColour(), ToColour(WindowRgb));
    EXPECT_EQ(window->FindWindow(IdOf(OSBox))->GetBackgroundColour(), ToColour(OSBoxRgb));
    EXPECT_EQ(window->FindWindow(IdOf(LabelWindows))->GetBackgroundColour(), ToColour(OSBoxRgb));
    EXPECT_EQ(window->FindWindow(IdOf(ListCategories))->GetBackgroundColour(), ToColour(CategoryListRgb));
    EXPECT_EQ(window->FindWindow(IdOf(DetailsArea))->GetBackgroundColour(), ToColour(DetailsRgb));
    EXPECT_EQ(window->FindWindow(IdOf(LabelStayOnTop))->GetBackgroundColour(), ToColour(WindowRgb));
    for (MainGadget gadget :
         {ButtonNew, LabelOS, ComboContributor, ListCategories, ListContributions, LabelStayOnTop, CheckWindows}) {
        SCOPED_TRACE(gadget);
        EXPECT_EQ(window->FindWindow(IdOf(gadget))->GetFont(), FontNormal());
    }
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(window->GetMinSize(), wxDefaultSize);
}

TEST_F(LayoutTest, OpensAtTheRememberedOuterPlaceAndInnerSize) {
    // The preferences must be in place before the window is constructed, as nothing applies them
    // afterwards here.
    session.preferences.MainX = 120;
    session.preferences.MainY = 80;
    session.preferences.MainWidth = 700;
    session.preferences.MainHeight = 500;
    session.preferences.Language = 1;
    window = new MainWindow(session);
    // Until the window manager has put its frame on, the inner area's origin equals the outer
    // position. Checking earlier would compare places that are still about to change.
    WaitUntil([this] { return window->ClientToScreen(wxPoint(0, 0)) != window->GetPosition(); });
    PumpEvents();
    // The outer frame's corner is at the remembered place; the inner area
    // starts below the title bar.
    EXPECT_EQ(window->GetPosition(), wxPoint(120, 80));
    EXPECT_GT(window->ClientToScreen(wxPoint(0, 0)).y, 80);
    EXPECT_EQ(window->GetClientSize(), wxSize(700, 500));
    EXPECT_TRUE(window->IsShown());
    // 100 less each way than the opening size: the list goes from 600 x 350 to 500 x 250, and the
    // description column from 130 to 30.
    EXPECT_EQ(InnerRect(ListContributions).GetSize(), wxSize(500, 250));
    EXPECT_EQ(window->contributionList().GetColumnWidth(2), 30);
}

TEST_F(LayoutTest, ImageButtonsShowTheMiddleOfTheirPictureUnscaled) {
    Open();
    for (MainGadget id : {ButtonNew, ButtonView, ButtonDelete, ButtonReload}) {
        SCOPED_TRACE(id);
        auto* button = static_cast<wxBitmapButton*>(window->FindWindow(IdOf(id)));
        const wxBitmap face = button->GetBitmapLabel();
        ASSERT_TRUE(face.IsOk());
        EXPECT_LE(face.GetWidth(), button->GetSize().x);
        EXPECT_LE(face.GetHeight(), button->GetSize().y);
    }
    // IconNew is 32 x 32: its middle 24 x 24 shows.
    EXPECT_EQ(static_cast<wxBitmapButton*>(window->FindWindow(IdOf(ButtonNew)))->GetBitmapLabel().GetSize(),
              wxSize(24, 24));
    EXPECT_EQ(static_cast<wxBitmapButton*>(window->FindWindow(IdOf(ButtonView)))->GetBitmapLabel().GetSize(),
              wxSize(16, 16));
}

TEST_F(LayoutTest, ListColumnsAndDetailsArea) {
    Open();
    ContributionListView& list = window->contributionList();
    EXPECT_TRUE(list.HasFlag(wxLC_REPORT));
    EXPECT_TRUE(list.HasFlag(wxLC_SINGLE_SEL));
    EXPECT_TRUE(list.HasFlag(wxLC_VIRTUAL));
    const char* headers[] = {"      Date", "Z.Q. Version", "Description", "Contributeur", "Cat\xE9gorie"};
    const int widths[] = {150, 90, 130, 90, 135};
    ASSERT_EQ(list.GetColumnCount(), 5);
    for (int column = 0; column < 5; ++column) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        list.GetColumn(column, item);
        EXPECT_EQ(FromWx(item.GetText()), headers[column]);
        EXPECT_EQ(list.GetColumnWidth(column), widths[column]);
    }
    wxScrolledWindow& details = window->detailsArea();
    EXPECT_EQ(details.GetVirtualSize().y, 1000);
    int stepX = 0, stepY = 0;
    details.GetScrollPixelsPerUnit(&stepX, &stepY);
    EXPECT_EQ(stepX, 10);
    EXPECT_EQ(stepY, 10);
    EXPECT_TRUE(window->categoryList().HasFlag(wxLB_SINGLE));
    // The contributor list takes no typing: it has no text field.
    EXPECT_EQ(dynamic_cast<wxTextEntry*>(&window->contributorCombo()), nullptr);
    EXPECT_TRUE(static_cast<wxCheckBox*>(window->FindWindow(IdOf(CheckStayOnTop)))->GetValue());
}

// The window grows by 100 x 50. The contribution list takes both, the category list the height
// alone; the details area widens and moves down without growing taller; the stay-on-top pair just
// moves down. The combo box and the reload button stay put.
TEST_F(LayoutTest, WiderAndTallerWindowMovesAndStretchesTheRuledGadgets) {
    Open();
    ContributionListView& list = window->contributionList();
    list.SetColumnWidth(0, 170);  // the user's own width survives
    window->SetClientSize(900, 650);
    // A resize goes through the window manager and may take effect later, so the layout is checked
    // after the new size has arrived.
    WaitUntil([this] { return window->GetClientSize() == wxSize(900, 650); });
    PumpEvents();
    EXPECT_EQ(InnerRect(ListContributions), wxRect(195, 70, 700, 400));
    EXPECT_EQ(InnerRect(DetailsArea), wxRect(195, 475, 700, 145));
    // The content's width follows the visible area, while its height stays at 1000.
    EXPECT_EQ(window->detailsArea().GetVirtualSize(), wxSize(700, 1000));
    EXPECT_EQ(InnerRect(ListCategories), wxRect(10, 244, 180, 375));
    EXPECT_EQ(InnerRect(CheckStayOnTop).y, 625);
    EXPECT_EQ(InnerRect(LabelStayOnTop), wxRect(30, 625, 170, 22));
    // 700 - 470 = 230, although the user has made column 0 20 pixels wider: that change is not
    // taken out of the description column.
    EXPECT_EQ(list.GetColumnWidth(2), 230);
    EXPECT_EQ(list.GetColumnWidth(0), 170);
    EXPECT_EQ(list.GetColumnWidth(1), 90);
    EXPECT_EQ(list.GetColumnWidth(3), 90);
    EXPECT_EQ(list.GetColumnWidth(4), 135);
    EXPECT_EQ(InnerRect(ComboContributor), wxRect(10, 184, 180, 22));
    EXPECT_EQ(InnerRect(ButtonReload), wxRect(195, 45, 22, 22));
}

// At 300 x 200 the rules go below zero: the description column would be 130 - 500 = -370 and the
// category list's height 325 - 400 = -75, and both must end as 0. The details area's top is still
// positive, 425 - 400 = 25.
TEST_F(LayoutTest, TinyWindowAppliesNegativeRulesAsZero) {
    Open();
    window->SetClientSize(300, 200);
    WaitUntil([this] { return window->GetClientSize() == wxSize(300, 200); });
    PumpEvents();
    EXPECT_EQ(window->contributionList().GetColumnWidth(2), 0);
    EXPECT_EQ(InnerRect(ListCategories).height, 0);
    EXPECT_EQ(InnerRect(DetailsArea).y, 25);
}

}  // namespace
}  // namespace zqc::test
