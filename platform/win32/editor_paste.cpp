// The IDE's editor is a Scintilla control: WM_PASTE has it paste the
// clipboard's text at its caret.

#include "platform/editor_paste.h"

#include <windows.h>

#include <cstdint>

namespace zqc::platform {

bool PasteIntoEditor(std::string_view editorHandle, void* /*ownWindow*/) {
    const std::uint64_t handle = ParseEditorHandle(editorHandle);
    // A value wider than a handle would be cut down to some other window's.
    if (handle == 0 || static_cast<std::uintptr_t>(handle) != handle) {
        return false;
    }
    const HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
    if (!IsWindow(window)) {
        return false;
    }
    SendMessageA(window, WM_PASTE, 0, 0);
    return true;
}

}  // namespace zqc::platform
