// The 8-bit clipboard on Windows (Wine will do): what PutTextOnClipboard
// leaves there, read back as CF_TEXT and as the system's UTF-16 form of it.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/clipboard.h"

namespace zqc::platform {
namespace {

/// The clipboard's data in format, with its terminating zero cut; nullopt when
/// it holds none.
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

/// Leaves bytes on the clipboard under a format of this test's own.
void PutOtherFormat(UINT format, const std::string& bytes) {
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    const HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    std::memcpy(::GlobalLock(block), bytes.c_str(), bytes.size() + 1);
    ::GlobalUnlock(block);
    ASSERT_NE(::SetClipboardData(format, block), nullptr);
    ::CloseClipboard();
}

TEST(Win32Clipboard, TheBytesReachCfTextUnchangedAndWhatWasThereIsGone) {
    EXPECT_TRUE(HasTextClipboard());
    const UINT other = ::RegisterClipboardFormatA("zqc test format");
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring letters;  // the same text read through code page 1252
    };
    const Case cases[] = {
        {"accented", "Debug \"caf\xE9\"\r\n", L"Debug \"caf\u00E9\"\r\n"},
        {"upper half of 1252", "\x80\x8A\x9F\xA4\xAF\xFF", L"\u20AC\u0160\u0178\u00A4\u00AF\u00FF"},
        {"empty", "", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutOtherFormat(other, "earlier");
        ASSERT_TRUE(PutTextOnClipboard(c.bytes));
        EXPECT_EQ(ClipboardData<char>(CF_TEXT), c.bytes);
        EXPECT_FALSE(::IsClipboardFormatAvailable(other)) << "the clipboard was emptied first";
        // The system's UTF-16 form follows the locale given with the text,
        // whatever this machine's code page.
        EXPECT_EQ(ClipboardData<wchar_t>(CF_UNICODETEXT), c.letters);
    }
}

}  // namespace
}  // namespace zqc::platform
