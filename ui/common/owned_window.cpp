#include "ui/common/owned_window.h"

#include <wx/platinfo.h>
#include <wx/frame.h>

namespace zqc {

long OwnedWindowStyle(long extra) {
    long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT | extra;
    // wxMSW gives an owned frame a task-bar button of its own (WS_EX_APPWINDOW)
    // unless told not to. Under X11 the task bar is the window manager's
    // business, and a window marked to skip it also drops out of Alt+Tab there.
    if (wxPlatformInfo::Get().GetPortId() == wxPORT_MSW) style |= wxFRAME_NO_TASKBAR;
    return style;
}

}  // namespace zqc
