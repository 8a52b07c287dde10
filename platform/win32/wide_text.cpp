// Code-page conversions through MultiByteToWideChar and WideCharToMultiByte.

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <climits>

namespace zqc::platform::win32 {

bool Widen(unsigned codePage, std::string_view text, std::wstring& wide) {
    wide.clear();
    if (text.empty()) return true;
    if (text.find('\0') != std::string_view::npos || text.size() > static_cast<std::size_t>(INT_MAX)) return false;
    // Every byte of Windows-1252 has a character; MB_ERR_INVALID_CHARS is
    // for UTF-8, where a broken sequence must not pass as U+FFFD.
    const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length <= 0) return false;
    std::wstring converted(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(codePage, flags, text.data(), size, converted.data(), length) != length) return false;
    wide = std::move(converted);
    return true;
}

bool NarrowTo1252(std::wstring_view wide, std::string& text) {
    text.clear();
    if (wide.empty()) return true;
    if (wide.size() > static_cast<std::size_t>(INT_MAX)) return false;
    const int size = static_cast<int>(wide.size());
    BOOL lossy = FALSE;
    // No best fit: "ő" must not quietly become "o".
    const int length = ::WideCharToMultiByte(kCodePage1252, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0,
                                             nullptr, &lossy);
    if (length <= 0 || lossy) return false;
    std::string converted(static_cast<std::size_t>(length), '\0');
    if (::WideCharToMultiByte(kCodePage1252, WC_NO_BEST_FIT_CHARS, wide.data(), size, converted.data(), length,
                              nullptr, &lossy) != length ||
        lossy) {
        return false;
    }
    text = std::move(converted);
    return true;
}

}  // namespace zqc::platform::win32
