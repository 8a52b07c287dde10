#pragma once
// Where the busy indicator goes: over the middle of the main window.

namespace zqc {

/// The indicator's inner (and outer: it has no border) size.
inline constexpr int BusyWindowWidth = 250;
inline constexpr int BusyWindowHeight = 50;

struct BusyPlace {
    int x = 0;
    int y = 0;
};

/// The indicator's top-left corner for an owner whose outer frame starts at
/// ownerLeft, ownerTop (screen coordinates) and whose inner area is
/// ownerInnerWidth by ownerInnerHeight: left + width / 2 - 125, top + height
/// / 2 - 25, the halves rounded down.
constexpr BusyPlace BusyWindowPlace(int ownerLeft, int ownerTop, int ownerInnerWidth, int ownerInnerHeight) {
    return {ownerLeft + ownerInnerWidth / 2 - BusyWindowWidth / 2,
            ownerTop + ownerInnerHeight / 2 - BusyWindowHeight / 2};
}

}  // namespace zqc
