#pragma once
// Desktop behaviours that only some window systems need: the full-window drag
// switch and the background-erase hook of the sizable windows.

#include <cstdint>

namespace zqc::platform {

/// Makes the window system show a window's contents while it is dragged or
/// resized, for the rest of the user's session (not written to the profile,
/// not switched back at exit). Windows: SPI_SETDRAGFULLWINDOWS, broadcast to
/// all windows. Elsewhere a no-op: the window managers draw that themselves.
void ShowWindowContentsWhileDragging();

/// Installs the flicker-free background erase on the native window (an HWND on
/// Windows, the toolkit's widget elsewhere): its background is painted in
/// colour (0xRRGGBB) without erasing under its child windows; level bounds how
/// deep the child windows are followed. A null window is ignored. A no-op
/// where the window system paints without that flicker (GTK).
void InstallSmartErase(void* nativeWindow, std::uint32_t colour, int level);

}  // namespace zqc::platform
