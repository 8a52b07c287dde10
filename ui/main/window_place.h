#pragma once
// Where the main window opens: the stored place and size, unless they would
// leave the window out of the user's reach.

#include <cstdint>
#include <span>

namespace zqc {

/// A window's outer top-left corner and its inner (client) size, or a
/// screen's rectangle (x, y, width, height), in screen coordinates.
struct ScreenRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const ScreenRect&) const = default;
};

/// The place and size of a first start: 0, 0 with an inner 800 by 600.
inline constexpr ScreenRect DefaultMainPlace{0, 0, 800, 600};

/// The smallest inner width and height a stored main window keeps.
inline constexpr std::int32_t SmallestUsableInnerSize = 100;

/// How tall the title bar is taken to be: the strip below the outer top edge
/// that must show on a screen for the user to take the window.
inline constexpr std::int32_t TitleBarHeight = 20;

/// The main window's opening place: stored (MainX, MainY, MainWidth,
/// MainHeight) as it is, unless its inner size is below SmallestUsableInnerSize
/// either way, or no part of its title bar (TitleBarHeight high, as wide as
/// the inner area, from the outer top-left corner) lies on any of screens, as
/// after a monitor was unplugged; then DefaultMainPlace. With no screen known,
/// only the size is looked at.
ScreenRect UsableMainPlace(const ScreenRect& stored, std::span<const ScreenRect> screens);

}  // namespace zqc
