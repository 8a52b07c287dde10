#pragma once
// Where a top-level window's outer frame stands on the screen.

#include <wx/gdicmn.h>

class wxWindow;

namespace zqc {

/// The top-left corner of a top-level window's outer frame (title bar and border
/// included), in screen coordinates: the place a window is moved to and the
/// place remembered for it. Before the window is shown, the place it was given.
wxPoint OuterCorner(const wxWindow& window);

}  // namespace zqc
