#pragma once
// The frame style shared by the windows that the main window owns.

namespace zqc {

/// A title bar with its system menu and close box, no minimize or maximize
/// box, kept in front of the owner, and no task-bar button of its own; extra
/// adds to it (a resize border).
long OwnedWindowStyle(long extra = 0);

}  // namespace zqc
