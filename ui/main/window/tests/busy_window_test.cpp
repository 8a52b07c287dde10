/*
 * Checks the busy indicator on a real desktop: its style and gadgets, the place it takes over its
 * owner, and the text it shows. Each test gets a fresh owner frame and one indicator. PlaceOwner
 * and ShowOver change one of the two and then pump events until the window system has caught up,
 * so that the expectations read settled values. The place is worked out at a show, so a test that
 * moves the owner must show the indicator again before it reads the new position.
 */
#include "ui/main/window/busy_window.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "tests/support/gui/gui_test.h"
#include "ui/common/icon_bitmaps.h"
#include "ui/common/look.h"
#include "ui/common/window_place.h"
#include "ui/common/wx_text.h"

namespace zqc {
namespace {

// An owner frame at a known place and inner size, with its indicator.
class BusyWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        DecodeIcons();
        CreateFonts();
        owner_ = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(100, 100), wxDefaultSize);
        owner_->SetClientSize(800, 600);
        owner_->Show();
        // If this wait fails, the ASSERT leaves SetUp with busy_ still null. GoogleTest runs
        // TearDown all the same, which needs owner_ alone.
        ASSERT_TRUE(test::PumpEventsUntil([&] { return owner_->GetPosition() == wxPoint(100, 100); }));
        busy_ = new BusyWindow(owner_);
    }
    void TearDown() override {
        owner_->Destroy();  // takes the indicator with it
        test::PumpEvents();
    }

    void PlaceOwner(wxPoint corner, wxSize inner) {
        owner_->Move(corner);
        owner_->SetClientSize(inner);
        // The indicator is placed from the frame as the X server has it, which
        // may lag behind wx's own idea of the owner's place under load.
        test::PumpEventsUntil([&] {
            return owner_->GetPosition() == corner && OuterCorner(*owner_) == corner && owner_->GetClientSize() == inner;
        });
    }

    // Shows or hides over the owner and waits until the window system agrees.
    void ShowOver(bool hide, const std::string& text) {
        busy_->ShowOver(*owner_, hide, text);
        // With hide false this waits for IsShown to become true, with hide true for false. The
        // flag can change before the screen does, hence the fixed 300 ms of pumping after it.
        test::PumpEventsUntil([&] { return busy_->IsShown() != hide; });
        test::PumpEvents(std::chrono::milliseconds(300));
    }

    wxFrame* owner_ = nullptr;
    BusyWindow* busy_ = nullptr;
};

TEST_F(BusyWindowTest, IsABorderlessOwnedWindowWithItsTwoGadgets) {
    EXPECT_FALSE(busy_->IsShown());
    EXPECT_EQ(busy_->GetParent(), owner_);
    EXPECT_TRUE(busy_->HasFlag(wxFRAME_NO_TASKBAR));
    EXPECT_TRUE(busy_->HasFlag(wxFRAME_FLOAT_ON_PARENT));
    EXPECT_TRUE(busy_->HasFlag(wxBORDER_NONE));
    EXPECT_FALSE(busy_->HasFlag(wxCAPTION));
    EXPECT_FALSE(busy_->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(busy_->GetClientSize(), wxSize(250, 50));
    EXPECT_EQ(busy_->GetBackgroundColour(), *wxWHITE);

    wxStaticBitmap* picture = busy_->Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetPosition(), wxPoint(10, 15));
    EXPECT_EQ(picture->GetSize(), wxSize(24, 24));
    EXPECT_TRUE(picture->GetBitmap().IsOk());
    EXPECT_EQ(picture->GetBitmap().GetSize(), wxSize(24, 24));
    EXPECT_EQ(picture->GetParent()->GetBackgroundColour(), *wxWHITE);

    wxStaticText* text = busy_->BusyText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetPosition(), wxPoint(45, 20));
    EXPECT_EQ(text->GetSize(), wxSize(200, 25));
    EXPECT_TRUE(text->HasFlag(wxALIGN_CENTRE_HORIZONTAL));
    EXPECT_EQ(text->GetBackgroundColour(), wxColour(249, 237, 143));
    EXPECT_EQ(text->GetFont(), FontNormal());
    EXPECT_TRUE(text->GetLabelText().empty());
}

TEST_F(BusyWindowTest, ShowsOverTheMiddleOfTheOwnerWithItsText) {
    struct Case {
        const char* name;
        wxPoint corner;
        wxSize inner;
        wxPoint expected;
    };
    // Expected is the owner's outer corner plus half of what its inner size exceeds 250 x 50 by.
    // For the last case: x = 200 + (640 - 250) / 2 = 395 and y = 50 + (480 - 50) / 2 = 265. An
    // inner width of 801 leaves 551, whose half is cut to 275, as for 800.
    const Case cases[] = {
        {"default size", {100, 100}, {800, 600}, {375, 375}},
        {"an odd width is placed as the even one below", {100, 100}, {801, 600}, {375, 375}},
        {"another place and size", {200, 50}, {640, 480}, {395, 265}},
    };
    for (const Case& c : cases) {
        PlaceOwner(c.corner, c.inner);
        ShowOver(false, "Loading in progress ......");
        EXPECT_TRUE(busy_->IsShown()) << c.name;
        EXPECT_EQ(busy_->GetPosition(), c.expected) << c.name;
        EXPECT_EQ(busy_->GetClientSize(), wxSize(250, 50)) << c.name;
        EXPECT_EQ(FromWx(busy_->BusyText()->GetLabelText()), "Loading in progress ......") << c.name;
        // Hidden again before the next case moves the owner, because a visible indicator keeps its
        // old place.
        ShowOver(true, "");
    }
}

TEST_F(BusyWindowTest, HidesWithTheLastTextAndKeepsAccentedLetters) {
    ShowOver(false, "Envoie du fichier encours ....");
    ShowOver(true, "");
    EXPECT_FALSE(busy_->IsShown());
    EXPECT_TRUE(busy_->BusyText()->GetLabelText().empty());
    // A mnemonic sign or an accented letter is shown as it is.
    ShowOver(false, "T\xE9l\xE9" "chargement & copie");
    // The literal is split because a hex escape takes in the hex digits that follow it: the c of
    // "chargement" would become part of \xE9. GetLabelText drops mnemonic signs, so the ampersand
    // survives only if the label was set with it escaped.
    EXPECT_EQ(FromWx(busy_->BusyText()->GetLabelText()), "T\xE9l\xE9" "chargement & copie");
}

TEST_F(BusyWindowTest, FollowsTheOwnerOnlyFromOneShowToTheNext) {
    ShowOver(false, "Loading in progress ......");
    ASSERT_EQ(busy_->GetPosition(), wxPoint(375, 375));
    PlaceOwner({300, 200}, {800, 600});
    EXPECT_EQ(busy_->GetPosition(), wxPoint(375, 375)) << "moved while shown";
    ShowOver(true, "");
    ShowOver(false, "Loading in progress ......");
    // The owner moved by (200, 100), and so does the new place: 300 + 275 = 575 and 200 + 275 =
    // 475.
    EXPECT_EQ(busy_->GetPosition(), wxPoint(575, 475));
}

}  // namespace
}  // namespace zqc
