/*
 * Runs UsableMainPlace over a table of stored window rectangles and screen layouts. In each row
 * the stored rectangle must come back unchanged, or DefaultMainPlace must replace it.
 */
#include "ui/main/window_place.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace zqc {
namespace {

TEST(UsableMainPlace, KeepsAReachablePlaceAndFallsBackOtherwise) {
    // A laptop screen and, to its right, a larger monitor a little higher up.
    const std::vector<ScreenRect> two = {{0, 0, 1366, 768}, {1366, -200, 1920, 1080}};
    // The same stored place at 2000, -150 is kept with both screens and refused with this one
    // alone.
    const std::vector<ScreenRect> laptop = {{0, 0, 1366, 768}};
    struct Case {
        const char* label;
        ScreenRect stored;
        std::vector<ScreenRect> screens;
        ScreenRect expected;
    };
    const Case cases[] = {
        {"first start", DefaultMainPlace, laptop, DefaultMainPlace},
        {"on the laptop", {120, 80, 700, 500}, laptop, {120, 80, 700, 500}},
        {"on the monitor", {2000, -150, 1000, 700}, two, {2000, -150, 1000, 700}},
        {"monitor unplugged", {2000, -150, 1000, 700}, laptop, DefaultMainPlace},
        {"larger than the screen, title bar on it", {-50, 10, 3000, 2000}, laptop, {-50, 10, 3000, 2000}},
        {"only the title bar's right end shows", {-690, 0, 700, 500}, laptop, {-690, 0, 700, 500}},
        {"title bar just off the left edge", {-700, 0, 700, 500}, laptop, DefaultMainPlace},
        {"title bar above the screen, body on it", {100, -20, 700, 500}, laptop, DefaultMainPlace},
        {"title bar's lowest line on the screen", {100, -19, 700, 500}, laptop, {100, -19, 700, 500}},
        {"below the screen", {100, 768, 700, 500}, laptop, DefaultMainPlace},
        {"in the gap left of a raised monitor", {1400, -500, 700, 500}, two, DefaultMainPlace},
        {"too narrow", {120, 80, 99, 500}, laptop, DefaultMainPlace},
        {"too low", {120, 80, 500, 99}, laptop, DefaultMainPlace},
        {"smallest usable size", {120, 80, 100, 100}, laptop, {120, 80, 100, 100}},
        {"zero size of a minimised window", {-32000, -32000, 0, 0}, laptop, DefaultMainPlace},
        {"negative size", {0, 0, -800, 600}, laptop, DefaultMainPlace},
        {"values at the ends of the range", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, laptop, DefaultMainPlace},
        {"no screen known: the size alone decides", {5000, 5000, 700, 500}, {}, {5000, 5000, 700, 500}},
    };
    for (const Case& c : cases) {
        // The label names the failing row, and the loop still goes on to the others.
        EXPECT_EQ(UsableMainPlace(c.stored, c.screens), c.expected) << c.label;
    }
}

}  // namespace
}  // namespace zqc
