// The window's own extended style: Windows keeps a WS_EX_TOPMOST window above
// the others.

#include "tests/support/gui/stay_on_top.h"

#include <wx/toplevel.h>

#include <windows.h>

#include <cstdio>

namespace zqc::test {

namespace {

LONG_PTR ExtendedStyle(const wxTopLevelWindow& window) {
    return ::GetWindowLongPtrA(static_cast<HWND>(window.GetHWND()), GWL_EXSTYLE);
}

}  // namespace

std::string StackingState(const wxTopLevelWindow& window) {
    char text[64];
    std::snprintf(text, sizeof text, "extended style 0x%08lx", static_cast<unsigned long>(ExtendedStyle(window)));
    return text;
}

bool SystemKeepsOnTop(const wxTopLevelWindow& window) { return (ExtendedStyle(window) & WS_EX_TOPMOST) != 0; }

}  // namespace zqc::test
