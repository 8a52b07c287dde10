#pragma once
// The windows' drop-down lists, built per window system (posix/, win32/).

#include <wx/choice.h>

namespace zqc {

/// A drop-down list that takes no typing and is one stop of Tab. Its keyboard
/// focus comes and goes with wxEVT_SET_FOCUS and wxEVT_KILL_FOCUS like any
/// other gadget's, a choice is wxEVT_CHOICE, the opening and closing of its
/// list are wxEVT_COMBOBOX_DROPDOWN and wxEVT_COMBOBOX_CLOSEUP as a combo box
/// reports them, its text shows whole in a box 22 pixels high, and its open
/// list opens below the box, as wide as it and listHeight pixels high, or as
/// high as the toolkit makes it when listHeight is 0.
wxChoice* NewDropList(wxWindow* parent, int id, wxPoint place, wxSize size, int listHeight);

}  // namespace zqc
