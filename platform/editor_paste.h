#pragma once
// The hand-off to the Zorqa IDE: its editor window pastes the clipboard.

#include <cstdint>
#include <string_view>

namespace zqc::platform {

/// The window handle that ZQ_TOOL_Scintilla holds: decimal digits after
/// optional spaces or tabs, nothing else. 0 for an empty, non-numeric or
/// out-of-range text, or one with anything after the digits.
std::uint64_t ParseEditorHandle(std::string_view text);

/// Has the window named by editorHandle (the text of ZQ_TOOL_Scintilla) paste
/// the clipboard's text, and returns once the window system has taken the
/// request. Windows: WM_PASTE sent to that window. X11: the window's
/// top-level is brought to the front and given the focus, Ctrl+V is typed
/// into it, and the focus goes back to ownWindow (the toolkit's native
/// handle of the program's main window, a GtkWidget*; may be null); each wait
/// for the focus lasts a second at most, and without the focus on the editor
/// no key is sent. A handle of 0, or one that names no window, pastes nothing
/// and returns false; it never ends the program. GUI thread only.
bool PasteIntoEditor(std::string_view editorHandle, void* ownWindow);

}  // namespace zqc::platform
