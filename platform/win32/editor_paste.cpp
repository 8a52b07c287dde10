// The IDE's editor is a Scintilla control: WM_PASTE has it paste the
// clipboard's text at its caret.

#include "platform/editor_paste.h"

#include <windows.h>

#include <cstdint>

namespace zqc::platform {

namespace {
constexpr UINT PasteTimeoutMs = 10'000;
}  // namespace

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
    // The paste is sent from the GUI thread: an IDE that has stopped
    // answering must not freeze this program with it.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_PASTE, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, PasteTimeoutMs, &ignored);
    return true;
}

}  // namespace zqc::platform
