// The window manager's view, through xprop: the toolkit's flag alone says
// nothing about what the window manager did with it.

#include "tests/support/gui/stay_on_top.h"

#include <wx/toplevel.h>

#include <cstdio>

namespace zqc::test {

std::string StackingState(const wxTopLevelWindow& window) {
    const std::string command = "xprop -name '" + window.GetTitle().ToStdString() + "' _NET_WM_STATE 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        ::pclose(pipe);
    }
    return output;
}

bool SystemKeepsOnTop(const wxTopLevelWindow& window) {
    return StackingState(window).find("_NET_WM_STATE_ABOVE") != std::string::npos;
}

}  // namespace zqc::test
