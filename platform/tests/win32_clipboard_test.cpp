// The 8-bit clipboard on Windows (Wine will do): what PutTextOnClipboard
// leaves there, read back as CF_TEXT and as the system's UTF-16 form of it.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/clipboard.h"
#include "platform/tests/win32_clipboard_data.h"

namespace zqc::platform {
namespace {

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
        EXPECT_EQ(test::ClipboardData<char>(CF_TEXT), c.bytes);
        EXPECT_FALSE(::IsClipboardFormatAvailable(other)) << "the clipboard was emptied first";
        // The system's UTF-16 form follows the locale given with the text,
        // whatever this machine's code page.
        EXPECT_EQ(test::ClipboardData<wchar_t>(CF_UNICODETEXT), c.letters);
    }
}

}  // namespace
}  // namespace zqc::platform
