#include "platform/editor_paste.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/scoped_environment.h"

namespace zqc::platform {
namespace {

TEST(ParseEditorHandle, TakesOnlyAWholeDecimalNumber) {
    const struct {
        const char* text;
        std::uint64_t handle;
    } cases[] = {
        {"0", 0},
        {"7", 7},
        {"4194313", 4194313},
        {"0004194313", 4194313},
        {"  4194313", 4194313},
        {"\t12", 12},
        {"18446744073709551615", UINT64_MAX},
        // Refused: nothing, blanks only, a sign, other bases, anything after
        // the digits, a number that does not fit.
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"12abc", 0},
        {"12 ", 0},
        {"12\n", 0},
        {"1 2", 0},
        {"+12", 0},
        {"-12", 0},
        {"0x1A", 0},
        {"1e3", 0},
        {"\n12", 0},
        {"18446744073709551616", 0},
        {"99999999999999999999999", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseEditorHandle(c.text), c.handle) << '"' << c.text << '"';
    }
}

TEST(ParseEditorHandle, StopsAtTheViewsEndNotAtATerminator) {
    const std::string text = "1234567";
    EXPECT_EQ(ParseEditorHandle(std::string_view(text).substr(0, 3)), 123u);
}

TEST(PasteIntoEditor, WithoutAnXServerPastesNothing) {
    // A session without X11 (Wayland only): no connection, no crash.
    test::ScopedEnvironmentVariable display("DISPLAY", std::nullopt);
    EXPECT_FALSE(PasteIntoEditor("4194313", nullptr));
    test::ScopedEnvironmentVariable nowhere("DISPLAY", ":9999");
    EXPECT_FALSE(PasteIntoEditor("4194313", nullptr));
}

}  // namespace
}  // namespace zqc::platform
