#pragma once
// Whether the window system itself keeps a window above the others, asked of
// the system rather than of the toolkit (posix/ or win32/, chosen by CMake).

#include <string>

class wxTopLevelWindow;

namespace zqc::test {

/// What the window system records about window's place in the stacking order,
/// as text for a failure message. X11: the window manager's _NET_WM_STATE of
/// the window with window's title (xprop); Windows: the extended style.
std::string StackingState(const wxTopLevelWindow& window);

/// True when the window system keeps window above the others. X11: the
/// window manager lists _NET_WM_STATE_ABOVE; Windows: WS_EX_TOPMOST is set.
bool SystemKeepsOnTop(const wxTopLevelWindow& window);

}  // namespace zqc::test
