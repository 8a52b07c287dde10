// The desktop services' clipboard on Windows (Wine will do): the 8-bit text
// the fetch hands over reaches CF_TEXT as it is, not through the toolkit's
// UTF-16 and the system's code page.

#include <gtest/gtest.h>

#include <string>

#include "platform/tests/win32_clipboard_data.h"
#include "ui/common/ui_services.h"

namespace zqc {
namespace {

TEST(DesktopClipboard, SetClipboardTextLeavesTheBytesInCfText) {
    const auto services = MakeDesktopUiServices();
    const std::string bytes = "Debug \"caf\xE9 \x80 \x9C\"\r\n";
    ASSERT_TRUE(services->SetClipboardText(bytes));
    EXPECT_EQ(test::ClipboardData<char>(CF_TEXT), bytes);
    EXPECT_EQ(test::ClipboardData<wchar_t>(CF_UNICODETEXT), L"Debug \"caf\u00E9 \u20AC \u0153\"\r\n");
}

}  // namespace
}  // namespace zqc
