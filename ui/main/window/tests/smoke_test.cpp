/*
 * Checks that a frame given a position and a client size of 800 by 600 really has both once the
 * pending events are handled.
 */
#include "tests/support/gui/gui_test.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

TEST(Smoke, FrameHonoursPlaceAndSize) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "t", wxPoint(100, 100), wxDefaultSize);
    frame->SetClientSize(800, 600);
    frame->Show();
    zqc::test::PumpEvents();
    EXPECT_EQ(frame->GetClientSize(), wxSize(800, 600));
    EXPECT_EQ(frame->GetPosition(), wxPoint(100, 100));
    std::printf("client origin on screen: %d,%d\n", frame->GetScreenPosition().x, frame->ClientToScreen(wxPoint(0,0)).y);
    frame->Destroy();
    // Lets the deletion that Destroy puts off take place.
    zqc::test::PumpEvents();
}
