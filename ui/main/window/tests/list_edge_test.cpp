// The sunken edge around ListContributions, as the screen shows it.

#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/settings.h>

#include <optional>

#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/tests/main_window_fixture.h"

// Last: Xlib's macros (None, Status, Bool) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zqc::test {
namespace {

// The colour of one pixel of the screen, read from the X server itself.
std::optional<wxColour> ScreenPixel(wxPoint at) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::nullopt;
    std::optional<wxColour> colour;
    if (XImage* image = XGetImage(display, DefaultRootWindow(display), at.x, at.y, 1, 1, AllPlanes, ZPixmap)) {
        XColor cell{};
        cell.pixel = XGetPixel(image, 0, 0);
        XQueryColor(display, DefaultColormap(display, DefaultScreen(display)), &cell);
        const auto byte = [](unsigned short channel) { return static_cast<unsigned char>(channel >> 8); };
        colour = wxColour(byte(cell.red), byte(cell.green), byte(cell.blue));
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return colour;
}

using ListEdgeTest = MainWindowTest;

TEST_F(ListEdgeTest, ContributionListHasItsEdgeAndTheEdgeFollowsAResize) {
    Open();
    wxListCtrl& list = window->contributionList();
    if (list.GetWindowBorderSize() != wxSize(0, 0)) GTEST_SKIP() << "the toolkit draws this list's edge itself";
    const wxColour edge = wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW);
    const auto edgeAt = [&](wxPoint inner) {
        return WaitUntil([&] { return ScreenPixel(window->ClientToScreen(inner)) == edge; });
    };
    const wxRect rect = list.GetRect();
    EXPECT_TRUE(edgeAt({rect.x - 1, rect.y + 100})) << "left edge";
    EXPECT_TRUE(edgeAt({rect.GetRight() + 1, rect.y + 100})) << "right edge";
    EXPECT_TRUE(edgeAt({rect.x + 100, rect.GetBottom() + 1})) << "bottom edge";

    // Narrower: the old right edge now lies beside the list, on the window.
    window->SetClientSize(window->GetClientSize() - wxSize(100, 0));
    ASSERT_TRUE(WaitUntil([&] { return list.GetRect().width == rect.width - 100; }));
    EXPECT_TRUE(edgeAt({rect.GetRight() - 99, rect.y + 100})) << "the right edge moved along";
    EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(window->ClientToScreen({rect.GetRight() + 1, rect.y + 100})) != edge; }))
        << "no old edge is left behind";
}

}  // namespace
}  // namespace zqc::test
