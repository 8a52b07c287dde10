// The paste into the IDE's editor on Windows (Wine will do): an EDIT control
// stands in for the Scintilla window.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/editor_paste.h"

namespace zqc::platform {
namespace {

bool PutOnClipboard(const std::string& text) {
    if (!::OpenClipboard(nullptr)) return false;
    ::EmptyClipboard();
    // One byte more than the text, for the terminating zero that CF_TEXT data ends with.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (memory != nullptr) {
        std::memcpy(::GlobalLock(memory), text.c_str(), text.size() + 1);
        ::GlobalUnlock(memory);
        // Once SetClipboardData succeeds the system owns the block, so it is freed here only when
        // refused.
        if (::SetClipboardData(CF_TEXT, memory) == nullptr) ::GlobalFree(memory);
    }
    ::CloseClipboard();
    return memory != nullptr;
}

std::string TextOf(HWND window) {
    // Room for 255 characters and the zero; longer text would come back cut.
    char buffer[256] = {};
    ::GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

TEST(Win32EditorPaste, TheEditorPastesTheClipboardOnlyForItsOwnHandle) {
    HWND editor = ::CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW | ES_MULTILINE, 0, 0, 200, 100, nullptr,
                                    nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(PutOnClipboard("Debug \"\xE9t\xE9\""));
    // PasteIntoEditor takes the window handle as decimal text.
    const std::string handle = std::to_string(reinterpret_cast<std::uintptr_t>(editor));

    // "12abc" must not pass as 12, and the last number is too large for 64 bits.
    for (const char* bad : {"", "0", "abc", "12abc", "99999999999999999999"}) {
        EXPECT_FALSE(PasteIntoEditor(bad, nullptr)) << bad;
    }
    // Checked before the valid paste, to show that the refused handles left the editor untouched.
    EXPECT_EQ(TextOf(editor), "");

    EXPECT_TRUE(PasteIntoEditor(handle, nullptr));
    EXPECT_EQ(TextOf(editor), "Debug \"\xE9t\xE9\"");
    ::DestroyWindow(editor);
    // A window that is gone gets nothing.
    EXPECT_FALSE(PasteIntoEditor(handle, nullptr));
}

}  // namespace
}  // namespace zqc::platform
