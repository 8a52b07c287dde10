// The Windows desktop behaviours.

#include "platform/desktop.h"

#include <windows.h>

namespace zqc::platform {

void ShowWindowContentsWhileDragging() {
    // SPIF_SENDCHANGE without SPIF_UPDATEINIFILE: every window hears of the
    // change, the user profile keeps its own setting for the next session.
    SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, SPIF_SENDCHANGE);
}

}  // namespace zqc::platform
