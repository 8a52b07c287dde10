/*
 * Pins down, byte for byte, how a request target is cut and how a form-encoded query is decoded,
 * using literal inputs and no state shared between the tests. A refusal is an empty optional,
 * which the tests keep apart from an empty string or an empty list.
 */
#include "server/form_query.h"

#include <gtest/gtest.h>

#include "protocol/transport.h"

namespace zqc::server {
namespace {

struct DecodeCase {
    const char* name;
    std::string_view raw;
    // nullopt means that the input must be refused, not decoded in part.
    std::optional<std::string> decoded;
};

TEST(DecodeFormComponent, IsByteExact) {
    const DecodeCase cases[] = {
        {"plus is a blank", "a+b", "a b"},
        {"percent twenty is a blank", "a%20b", "a b"},
        {"upper-case escape gives one Windows-1252 byte", "%E9t%C9", "\xE9t\xC9"},
        {"lower-case escape", "%e9", "\xE9"},
        {"raw high bytes pass unchanged", "\xE9\xFF", "\xE9\xFF"},
        {"line break", "a%0D%0Ab", "a\r\nb"},
        {"encoded plus stays a plus", "1%2B1", "1+1"},
        {"encoded percent", "100%25", "100%"},
        {"empty", "", ""},
        {"lone percent", "%", std::nullopt},
        {"one digit", "ab%4", std::nullopt},
        {"not hexadecimal", "%zz", std::nullopt},
        {"no unicode escapes", "%u00e9", std::nullopt},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(DecodeFormComponent(c.raw), c.decoded) << c.name;
    }
}

TEST(DecodeFormComponent, UndoesTheClientsEncodingForEveryByte) {
    std::string all;
    // The counter is an int because an 8-bit one could not reach 256 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    EXPECT_EQ(DecodeFormComponent(EncodeQueryValue(all)), all);
}

TEST(DecodeQuery, SkipsEmptyPairsAndKeepsOrder) {
    // The leading, doubled and trailing ampersands give no pair, which leaves five. "flag" has no
    // equals sign and gets an empty value; "eq=a=b" is cut at its first equals sign.
    const auto pairs = DecodeQuery("&version=125&&xmlfile=C1.xml&flag&empty=&eq=a=b&");
    ASSERT_TRUE(pairs);
    ASSERT_EQ(pairs->size(), 5u);
    EXPECT_EQ((*pairs)[0].key, "version");
    EXPECT_EQ((*pairs)[0].value, "125");
    EXPECT_EQ((*pairs)[1].value, "C1.xml");
    EXPECT_EQ((*pairs)[2].key, "flag");
    EXPECT_EQ((*pairs)[2].value, "");
    EXPECT_EQ((*pairs)[3].value, "");
    EXPECT_EQ((*pairs)[4].value, "a=b");
}

TEST(DecodeQuery, ABadEscapeAnywhereRefusesTheWholeQuery) {
    EXPECT_FALSE(DecodeQuery("&a=1&b=%G0"));
    // A bad escape in a key counts as much as one in a value.
    EXPECT_FALSE(DecodeQuery("&k%=1"));
    ASSERT_TRUE(DecodeQuery(""));
    EXPECT_TRUE(DecodeQuery("")->empty());
}

TEST(FindValue, TheFirstPairOfANameWins) {
    const auto pairs = DecodeQuery("&a=1&b=2&a=3");
    ASSERT_TRUE(pairs);
    ASSERT_NE(FindValue(*pairs, "a"), nullptr);
    EXPECT_EQ(*FindValue(*pairs, "a"), "1");
    EXPECT_EQ(FindValue(*pairs, "c"), nullptr);
}

TEST(SplitRequestTarget, CutsAtTheFirstQuestionMark) {
    // The second question mark stays in the query as data.
    const auto split = SplitRequestTarget("/zqc/zqcview.php?&file=a?b");
    EXPECT_EQ(split.path, "/zqc/zqcview.php");
    EXPECT_EQ(split.query, "&file=a?b");
    EXPECT_EQ(SplitRequestTarget("/zqc/upload/x").query, "");
}

}  // namespace
}  // namespace zqc::server
