#include "ui/main/window_place.h"

#include <algorithm>

namespace zqc {

namespace {

// True when the two rectangles share at least one pixel. 64-bit sums: a
// garbled file may hold values near the ends of the 32-bit range.
bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    const std::int64_t left = std::max<std::int64_t>(a.x, b.x);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
    const std::int64_t top = std::max<std::int64_t>(a.y, b.y);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
    return left < right && top < bottom;
}

}  // namespace

ScreenRect UsableMainPlace(const ScreenRect& stored, std::span<const ScreenRect> screens) {
    if (stored.width < SmallestUsableInnerSize || stored.height < SmallestUsableInnerSize) return DefaultMainPlace;
    if (screens.empty()) return stored;
    const ScreenRect titleBar{stored.x, stored.y, stored.width, TitleBarHeight};
    const bool reachable =
        std::any_of(screens.begin(), screens.end(), [&](const ScreenRect& screen) { return Overlap(titleBar, screen); });
    return reachable ? stored : DefaultMainPlace;
}

}  // namespace zqc
