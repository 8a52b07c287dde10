#pragma once
// The background-erase hook of the sizable windows: on Windows the window's
// background is painted only where no child window stands, so that the
// children do not flash while the window is resized.

#include <cstdint>

namespace zqc {

/// Hooks, updates or unhooks the background erase of window (an HWND on
/// Windows): colour is 0x00BBGGRR, or -1 for the system's button face colour;
/// level picks the windows cut out of the painted area (1 paints nothing; 2 on
/// a hooked window removes the hook, otherwise as 4; 3 works from the top-most
/// ancestor; 4 cuts out the visible direct children; n >= 5 works from the
/// ancestor n - 4 parents up). Hooking again with another level than 2 takes
/// the new level and colour and repaints the window. Returns 1 when the hook
/// was installed, updated or removed, 0 when nothing was done (no window, a
/// level of 0 or less, or a window system that needs no hook).
int InstallSmartErase(void* window, std::int32_t colour, std::int32_t level);

}  // namespace zqc
