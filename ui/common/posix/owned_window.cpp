#include "ui/common/owned_window.h"

#include <wx/frame.h>

namespace zqc {

long OwnedWindowStyle(long extra) {
    // Under X11 the task bar is the window manager's business, and a window
    // marked to skip it also drops out of Alt+Tab there.
    return wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT | extra;
}

}  // namespace zqc
