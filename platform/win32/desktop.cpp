// The Windows desktop behaviours.

#include "platform/desktop.h"

#include <windows.h>

namespace zqc::platform {

void ShowWindowContentsWhileDragging() {
    // SPIF_SENDCHANGE without SPIF_UPDATEINIFILE: every window hears of the
    // change, the user profile keeps its own setting for the next session.
    SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, SPIF_SENDCHANGE);
}

void InstallSmartErase(void* nativeWindow, std::uint32_t /*colour*/, int /*level*/) {
    if (nativeWindow == nullptr) return;
    // Does nothing yet: the erase hook (sub-classing the window procedure and
    // painting the background around the child windows) comes with the
    // flicker-free painting work.
}

}  // namespace zqc::platform
