// GTK and the X11 window managers need neither behaviour: windows are drawn
// while they move, and GTK paints a window's background without the erase
// flicker that the hook avoids on Windows.

#include "platform/desktop.h"

namespace zqc::platform {

void ShowWindowContentsWhileDragging() {}

void InstallSmartErase(void* /*nativeWindow*/, std::uint32_t /*colour*/, int /*level*/) {}

}  // namespace zqc::platform
