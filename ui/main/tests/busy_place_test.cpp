/*
 * Checks that the busy indicator is centred on its owner window, including owners that are off
 * screen, tiny or minimised.
 */
#include "ui/main/busy_place.h"

#include <gtest/gtest.h>

namespace zqc {
namespace {

TEST(BusyWindowPlace, OverTheMiddleOfTheOwner) {
    struct Case {
        const char* name;
        int left, top, width, height;
        int x, y;
    };
    // The expected values are left + width / 2 - 125 and top + height / 2 - 25: 100 + 400 - 125 =
    // 375. Negative results stay unclamped.
    const Case cases[] = {
        {"default window", 100, 100, 800, 600, 375, 375},
        {"odd sizes round the half down", 100, 100, 801, 601, 375, 375},
        {"first start at 0, 0", 0, 0, 800, 600, 275, 275},
        {"owner left of and above the screen", -500, -300, 800, 600, -225, -25},
        {"owner smaller than the indicator", 10, 10, 100, 20, -65, -5},
        {"minimised owner (no inner area)", -32000, -32000, 0, 0, -32125, -32025},
    };
    for (const Case& c : cases) {
        const BusyPlace place = BusyWindowPlace(c.left, c.top, c.width, c.height);
        EXPECT_EQ(place.x, c.x) << c.name;
        EXPECT_EQ(place.y, c.y) << c.name;
    }
}

}  // namespace
}  // namespace zqc
