#pragma once
// The editor's drop-down lists, built per window system (posix/, win32/).

#include <wx/choice.h>

namespace zqc {

/// A drop-down list that takes no typing and is one stop of Tab. Its keyboard
/// focus comes and goes with wxEVT_SET_FOCUS and wxEVT_KILL_FOCUS like any
/// other gadget's, and its open list, below the box and as wide as it, is at
/// most listHeight pixels high (it scrolls its rows).
wxChoice* NewDropList(wxWindow* parent, int id, wxPoint place, wxSize size, int listHeight);

}  // namespace zqc
