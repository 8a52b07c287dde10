// CF_TEXT put on the clipboard directly: the toolkit would hand over UTF-16
// and leave the 8-bit form to the system's code page, which need not be 1252.

#include "platform/clipboard.h"

#include <windows.h>

#include <cstring>

namespace zqc::platform {

namespace {

/// English (United States): its ANSI code page is 1252.
constexpr LCID Locale1252 = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);

/// A block of the clipboard's kind holding bytes; null when none can be had.
HGLOBAL MakeBlock(const void* bytes, std::size_t count, std::size_t zeros) {
    const HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, count + zeros);
    if (block == nullptr) return nullptr;
    auto* target = static_cast<char*>(::GlobalLock(block));
    if (target == nullptr) {
        ::GlobalFree(block);
        return nullptr;
    }
    std::memcpy(target, bytes, count);
    std::memset(target + count, 0, zeros);
    ::GlobalUnlock(block);
    return block;
}

/// Hands block over as format; frees it when the clipboard does not take it.
bool Hand(UINT format, HGLOBAL block) {
    if (block == nullptr) return false;
    if (::SetClipboardData(format, block) == nullptr) {
        ::GlobalFree(block);
        return false;
    }
    return true;  // the clipboard owns it now
}

}  // namespace

bool HasTextClipboard() { return true; }

bool PutTextOnClipboard(std::string_view text) {
    // Opened without a window, the clipboard would get no owner and refuse
    // the data; a message-only window of this call owns it, and the data
    // stays after the window has gone.
    const HWND owner = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         ::GetModuleHandleA(nullptr), nullptr);
    if (owner == nullptr) return false;
    // Another program may hold the clipboard open for a moment.
    bool open = false;
    for (int attempt = 0; attempt < 20 && !(open = ::OpenClipboard(owner) != 0); ++attempt) {
        ::Sleep(10);
    }
    bool done = false;
    if (open) {
        if (::EmptyClipboard()) {
            done = Hand(CF_TEXT, MakeBlock(text.data(), text.size(), 1));
            const LCID locale = Locale1252;
            if (done) Hand(CF_LOCALE, MakeBlock(&locale, sizeof locale, 0));
        }
        ::CloseClipboard();
    }
    ::DestroyWindow(owner);
    return done;
}

}  // namespace zqc::platform
