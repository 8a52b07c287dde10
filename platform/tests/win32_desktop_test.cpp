// The desktop behaviours on Windows (Wine will do).

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/desktop.h"

namespace zqc::platform {
namespace {

TEST(Win32Desktop, ShowsWindowContentsWhileDraggingFromThenOn) {
    // Switched off first, so that the call is seen to switch it on.
    ASSERT_TRUE(::SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0));
    ShowWindowContentsWhileDragging();
    BOOL on = FALSE;
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &on, 0));
    EXPECT_TRUE(on);
}

}  // namespace
}  // namespace zqc::platform
