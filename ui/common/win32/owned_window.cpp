#include "ui/common/owned_window.h"

#include <wx/frame.h>

namespace zqc {

long OwnedWindowStyle(long extra) {
    // wxMSW gives an owned frame a task-bar button of its own (WS_EX_APPWINDOW)
    // unless told not to.
    return wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR | extra;
}

}  // namespace zqc
