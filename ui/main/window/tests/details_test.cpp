// The details area of the selected contribution and its link.

#include <wx/hyperlink.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "tests/support/gui/gui_test.h"
#include "ui/common/look.h"
#include "ui/common/wx_text.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/tests/main_window_fixture.h"

namespace zqc::test {
namespace {

// Tests write the details straight into session.selected and call ShowDetails, so no row of the
// list is involved unless a test gives it the focus.
class DetailsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Open();
    }
    // The default flags mark Windows and Mac, which gives the title "Demo (Window - Mac)" that
    // several cases expect. The pumping lets gadgets replaced by ShowDetails go before a test
    // counts the children.
    void Show(const std::string& link, const std::string& description, const char* windows = "1",
              const char* linux = "0", const char* mac = "1") {
        session.selected.sdescription = "Demo";
        session.selected.zqpostlink = link;
        session.selected.ldescription = description;
        session.selected.tagwindow = windows;
        session.selected.taglinux = linux;
        session.selected.tagmac = mac;
        window->ShowDetails();
        PumpEvents();
    }
    // Positions are converted to unscrolled ones, so the result does not depend on how far the
    // area is scrolled. A gadget at x = 0 yields an empty rectangle, which makes one left at the
    // origin fail the comparison.
    wxRect RectOf(MainGadget gadget) const {
        wxWindow* found = window->Gadget(gadget);
        return window->detailsArea().CalcUnscrolledPosition(found->GetPosition()).x == 0
                   ? wxRect()
                   : wxRect(window->detailsArea().CalcUnscrolledPosition(found->GetPosition()), found->GetSize());
    }
};

TEST_F(DetailsTest, TextStartsBelowTheLinkOrInItsPlace) {
    Show("http://example.com/page", "one\ntwo\nthree");
    ASSERT_NE(window->detailsLink(), nullptr);
    EXPECT_TRUE(window->detailsLink()->IsShown());
    EXPECT_EQ(RectOf(MainGadget::DetailsTitle), wxRect(10, 20, 1000, 22));
    EXPECT_EQ(RectOf(MainGadget::DetailsLink), wxRect(10, 45, 500, 20));
    // The link ends at 45 + 20 = 65 and the text starts 3 below it. Three lines take a height of
    // 66, while the single line further down takes 20.
    EXPECT_EQ(RectOf(MainGadget::DetailsText), wxRect(10, 68, 1000, 66));
    EXPECT_EQ(FromWx(window->Gadget(MainGadget::DetailsText)->GetLabel()), "one\ntwo\nthree");

    Show("", "single");
    EXPECT_EQ(window->detailsLink(), nullptr);
    // Without a link the text moves up from 68 to 46, about where the link stood, so that no gap
    // is left under the title.
    EXPECT_EQ(RectOf(MainGadget::DetailsText), wxRect(10, 46, 1000, 20));
}

TEST_F(DetailsTest, TitleNamesTheSystemsFlaggedExactlyOne) {
    Show("", "", "1", "0", "1");
    EXPECT_EQ(DetailsTitleText(), "Demo (Window - Mac)");
    Show("", "", "0", "0", "0");
    EXPECT_EQ(DetailsTitleText(), "Demo");
    // The mark must be exactly "1": with its leading blank, " 1" does not name Windows. The
    // editor's check boxes are more lenient and read such marks as numbers.
    Show("", "", " 1", "1", "0");
    EXPECT_EQ(DetailsTitleText(), "Demo (Linux)");
    Show("", "", "1", "1", "1");
    EXPECT_EQ(DetailsTitleText(), "Demo (Window - Linux - Mac)");
}

TEST_F(DetailsTest, FontsColoursAndAmpersandsShowAsThemselves) {
    session.selected.sdescription = "Tom & Jerry";
    session.selected.zqpostlink = "http://example.com/";
    session.selected.ldescription = "a && b";
    window->ShowDetails();
    wxWindow* title = window->Gadget(MainGadget::DetailsTitle);
    // GetLabelText removes mnemonic signs. A title set without escaping would therefore lose its
    // ampersand here, and "a && b" below would come back with a single one.
    EXPECT_EQ(FromWx(static_cast<wxStaticText*>(title)->GetLabelText()), "Tom & Jerry");
    EXPECT_EQ(title->GetFont(), FontTitle());
    EXPECT_EQ(title->GetBackgroundColour(), ToColour(DetailsRgb));
    EXPECT_EQ(FromWx(static_cast<wxStaticText*>(window->Gadget(MainGadget::DetailsText))->GetLabelText()), "a && b");
    wxGenericHyperlinkCtrl* link = window->detailsLink();
    EXPECT_EQ(link->GetFont().GetPointSize(), FontLink().GetPointSize());
    EXPECT_FALSE(link->GetFont().GetUnderlined());
    EXPECT_EQ(link->GetNormalColour(), wxColour(255, 140, 0));
    EXPECT_EQ(link->GetHoverColour(), wxColour(255, 69, 0));
    EXPECT_EQ(window->detailsArea().GetVirtualSize().y, 1000);
}

TEST_F(DetailsTest, EachShowReplacesThePreviousGadgets) {
    Show("http://a.example/", "x");
    Show("http://b.example/", "y");
    int titles = 0;
    for (wxWindow* child : window->detailsArea().GetChildren()) {
        if (child->GetId() == IdOf(DetailsTitle)) ++titles;
    }
    EXPECT_EQ(titles, 1);
    // Title, link and text, once each: the three gadgets of the first show must be gone by now,
    // not merely hidden.
    EXPECT_EQ(window->detailsArea().GetChildren().size(), 3u);
}

// The same details shown again keep their gadgets (a focus change of the list
// brings them again, even in the middle of a click on the link); any field
// that differs builds them anew.
TEST_F(DetailsTest, TheSameDetailsAgainKeepTheirGadgetsAndAnyChangeReplacesThem) {
    struct Case {
        const char* what;
        const char* link;
        const char* description;
        const char* mac;
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {"the long description", "http://a.example/", "other", "1", "other", "Demo (Window - Mac)"},
        {"its number of lines", "http://a.example/", "x\n", "1", "x\n", "Demo (Window - Mac)"},
        {"a system flag", "http://a.example/", "x", "0", "x", "Demo (Window)"},
        {"the link", "http://b.example/", "x", "1", "x", "Demo (Window - Mac)"},
        {"no link", "", "x", "1", "x", "Demo (Window - Mac)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show("http://a.example/", "x");
        wxWindow* title = window->Gadget(MainGadget::DetailsTitle);
        wxWindow* link = window->Gadget(MainGadget::DetailsLink);
        wxWindow* text = window->Gadget(MainGadget::DetailsText);
        // The same values again: the pointers must stay equal, since a gadget rebuilt in the
        // middle of a click would lose that click.
        Show("http://a.example/", "x");
        EXPECT_EQ(window->Gadget(MainGadget::DetailsTitle), title);
        EXPECT_EQ(window->Gadget(MainGadget::DetailsLink), link);
        EXPECT_EQ(window->Gadget(MainGadget::DetailsText), text);
        EXPECT_TRUE(text->IsShown());

        Show(c.link, c.description, "1", "0", c.mac);
        // The old pointer serves as an address to compare and must not be used otherwise, as its
        // gadget may already be destroyed.
        EXPECT_NE(window->Gadget(MainGadget::DetailsText), text) << "the details were left as they were";
        EXPECT_EQ(FromWx(window->Gadget(MainGadget::DetailsText)->GetLabel()), c.text);
        EXPECT_EQ(DetailsTitleText(), c.title);
        EXPECT_EQ(window->detailsLink() != nullptr, *c.link != '\0');
        EXPECT_EQ(window->detailsArea().GetChildren().size(), *c.link != '\0' ? 3u : 2u);
    }
}

TEST_F(DetailsTest, LinkOpensOnlyWebAddressesThroughTheDesktop) {
    struct Case {
        const char* link;
        bool opened;
    };
    const Case cases[] = {{"http://example.com/a", true},
                          {"HTTPS://Example.com/b", true},
                          {"ftp://example.com/", false},
                          {"javascript:alert(1)", false},
                          {"/bin/sh", false},
                          {"http://two words", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        fakeUi->openedAddresses.clear();
        Show(c.link, "");
        // The event is sent to the control directly, so refused addresses can be tried without a
        // mouse. RealClickOnTheLinkOpensIt covers the way from the mouse.
        wxHyperlinkEvent click(window->detailsLink(), IdOf(DetailsLink), ToWx(c.link));
        // Handled: the control does not start a browser by itself.
        EXPECT_TRUE(window->detailsLink()->ProcessWindowEvent(click));
        PumpEvents();
        EXPECT_EQ(fakeUi->openedAddresses, c.opened ? std::vector<std::string>{c.link} : std::vector<std::string>{});
    }
}

TEST_F(DetailsTest, RealClickOnTheLinkOpensIt) {
    Show("http://example.com/clicked", "");
    window->Raise();
    PumpEvents();
    // The list has the focus: the click moves it away, which shows the details
    // again, and the link must still take its click.
    window->contributionList().SetFocus();
    PumpEvents();
    wxUIActionSimulator mouse;
    // The link is 500 x 20, so an offset of (20, 10) lies at half its height and near its left
    // end.
    const wxPoint onLink = window->detailsLink()->GetScreenPosition() + wxPoint(20, 10);
    mouse.MouseMove(onLink);
    PumpEvents();
    mouse.MouseClick();
    mouse.MouseMove(onLink);  // the simulator sends its last request with the next one
    // A simulated click comes back through the window system, so its effect is waited for, up to 3
    // seconds, instead of being read at once.
    PumpEventsUntil([this] { return !fakeUi->openedAddresses.empty(); }, std::chrono::milliseconds(3000));
    EXPECT_EQ(fakeUi->openedAddresses, std::vector<std::string>{"http://example.com/clicked"});
    // A click beside the link opens nothing and leaves the window whole.
    fakeUi->openedAddresses.clear();
    // The link covers x 10 to 510 and y 45 to 65 of the area, so (550, 120) is to the right of it
    // and below it.
    const wxPoint beside = window->detailsArea().GetScreenPosition() + wxPoint(550, 120);
    mouse.MouseMove(beside);
    PumpEvents();
    mouse.MouseClick();
    mouse.MouseMove(beside);
    PumpEvents();
    EXPECT_TRUE(fakeUi->openedAddresses.empty());
    EXPECT_NE(window->detailsLink(), nullptr);
}

}  // namespace
}  // namespace zqc::test
