// Kept apart: Xlib's macros (None, Status, ...) clash with the other headers.
#include "ui/main/window/tests/clipboard_owner.h"

#include <X11/Xlib.h>

namespace zqc::test {

unsigned long ClipboardOwner() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0;
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
    XCloseDisplay(display);
    return owner;
}

}  // namespace zqc::test
