// The X11 window managers draw a window's contents while it moves by
// themselves.

#include "platform/desktop.h"

namespace zqc::platform {

void ShowWindowContentsWhileDragging() {}

}  // namespace zqc::platform
