#pragma once
// Desktop behaviours that only some window systems need: the full-window drag
// switch.

namespace zqc::platform {

/// Makes the window system show a window's contents while it is dragged or
/// resized, for the rest of the user's session (not written to the profile,
/// not switched back at exit). Windows: SPI_SETDRAGFULLWINDOWS, broadcast to
/// all windows. Elsewhere a no-op: the window managers draw that themselves.
void ShowWindowContentsWhileDragging();

}  // namespace zqc::platform
