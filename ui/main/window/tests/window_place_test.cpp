// Where the main window opens: the stored place, unless it is out of reach.

#include <gtest/gtest.h>

#include <wx/display.h>

#include "ui/main/window/tests/main_window_fixture.h"

namespace zqc::test {
namespace {

using WindowPlaceTest = MainWindowTest;

TEST_F(WindowPlaceTest, OpensAtTheStoredPlaceUnlessItIsOutOfReach) {
    const wxRect screen = wxDisplay(0u).GetGeometry();
    struct Case {
        const char* label;
        wxRect stored;
        wxRect expected;
    };
    const Case cases[] = {
        {"stored place on the screen", {300, 200, 640, 480}, {300, 200, 640, 480}},
        {"left of every screen", {-2000, 100, 640, 480}, {0, 0, 800, 600}},
        {"below every screen", {100, screen.GetBottom() + 50, 640, 480}, {0, 0, 800, 600}},
        {"too small to use", {300, 200, 60, 480}, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        session.preferences.MainX = c.stored.x;
        session.preferences.MainY = c.stored.y;
        session.preferences.MainWidth = c.stored.width;
        session.preferences.MainHeight = c.stored.height;
        // Not Open(): it waits for the window at the stored place.
        window = new MainWindow(session);
        WaitUntil([&] {
            return window->GetPosition() == c.expected.GetPosition() &&
                   window->GetClientSize() == c.expected.GetSize();
        });
        EXPECT_EQ(window->GetPosition(), c.expected.GetPosition());
        EXPECT_EQ(window->GetClientSize(), c.expected.GetSize());
        // The stored values themselves stay until the window is closed.
        EXPECT_EQ(session.preferences.MainX, c.stored.x);
        DestroyWindow();
    }
}

}  // namespace
}  // namespace zqc::test
