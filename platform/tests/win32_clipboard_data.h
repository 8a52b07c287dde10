#pragma once
// Reads the Windows clipboard back in a test.

#include <windows.h>

#include <optional>
#include <string>

namespace zqc::test {

/// The clipboard's data in format (CF_TEXT as char, CF_UNICODETEXT as
/// wchar_t), up to its terminating zero; nullopt when it holds none.
template <typename Char>
std::optional<std::basic_string<Char>> ClipboardData(UINT format) {
    if (!::OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::basic_string<Char>> text;
    if (const HANDLE data = ::GetClipboardData(format)) {
        if (const auto* bytes = static_cast<const Char*>(::GlobalLock(data))) {
            const std::size_t room = ::GlobalSize(data) / sizeof(Char);
            std::size_t length = 0;
            while (length < room && bytes[length] != 0) ++length;
            text.emplace(bytes, length);
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

}  // namespace zqc::test
