/*
 * Pins number parsing, ASCII-only case comparison, encoding conversions and trimming at their edge
 * cases. Non-ASCII input is written as hex escapes, so the encoding of the source file cannot
 * change the bytes under test. The tests share no state.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>

namespace zqc {
namespace {

TEST(ParseLeadingInt32, ReadsTheNumberAtTheStart) {
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    // The sign must touch its digits, so "- 5" gives 0. The lowest value is spelled -2147483647 -
    // 1 because 2147483648 does not fit a 32-bit int before the minus applies.
    const Case cases[] = {
        {"50", 50},          {"  \t-12abc", -12}, {"+7", 7},          {"", 0},
        {"word", 0},         {"- 5", 0},          {"1300000000x", 1300000000},
        {"99999999999", 2147483647},              {"-99999999999", -2147483647 - 1},
        {"\t 0042", 42},     {"3.9", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseLeadingInt32(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(CaseInsensitiveCompare, LowersOnlyAsciiLetters) {
    EXPECT_EQ(CompareIgnoreAsciiCase("C2011", "c2011"), 0);
    EXPECT_LT(CompareIgnoreAsciiCase("", "a"), 0);
    EXPECT_LT(CompareIgnoreAsciiCase("abc", "abcd"), 0);
    EXPECT_GT(CompareIgnoreAsciiCase("b", "A"), 0);
    // Bytes compare unsigned: an accented letter sorts after every ASCII letter.
    EXPECT_GT(CompareIgnoreAsciiCase("\xE9", "z"), 0);
    // These are the capital and small e acute in Windows-1252; folding stops at ASCII, so they
    // stay different.
    EXPECT_FALSE(EqualsIgnoreAsciiCase("\xC9", "\xE9"));
    EXPECT_TRUE(EqualsIgnoreAsciiCase("General", "gENERAL"));
}

TEST(Encodings, Cp1252RoundTripsEveryByte) {
    std::string all;
    // An int counter can reach 256 and end the loop, which an unsigned char could not.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
    EXPECT_EQ(Cp1252ToUtf8("\xE9"), "\xC3\xA9");
}

TEST(Encodings, Utf8ToLatin1ReplacesWhatItCannotHold) {
    EXPECT_EQ(Utf8ToLatin1("caf\xC3\xA9"), "caf\xE9");
    EXPECT_EQ(Utf8ToLatin1("\xE2\x82\xAC"), "?");          // euro is outside ISO-8859-1
    EXPECT_EQ(Utf8ToLatin1("\xF0\x9F\x98\x80!"), "?!");     // emoji
    EXPECT_EQ(Utf8ToLatin1("\xC3"), "?");                   // cut sequence
    // C0 AF would decode to 0x2F, too small for two bytes; only C0 is consumed, then the stray AF
    // gives the second "?".
    EXPECT_EQ(Utf8ToLatin1("\xC0\xAF"), "??");              // overlong form
    EXPECT_EQ(Latin1ToUtf8("\xE9\xFF"), "\xC3\xA9\xC3\xBF");
}

TEST(TrimBlanksAndTabs, KeepsInnerBlanks) {
    EXPECT_EQ(TrimBlanksAndTabs(" \t a b \t"), "a b");
    EXPECT_EQ(TrimBlanksAndTabs("   "), "");
}

}  // namespace
}  // namespace zqc
