/*
 * Checks which addresses IsWebAddress accepts and that text survives the way through wxString and
 * back.
 */
#include "ui/common/ui_services.h"
#include "ui/common/wx_text.h"

#include <gtest/gtest.h>

namespace zqc {
namespace {

TEST(WebAddress, OnlyHttpAndHttpsAddressesAreHandedOn) {
    const struct {
        const char* address;
        bool handedOn;
    } cases[] = {
        {"http://zorqa.example/lib", true},
        {"HTTPS://zorqa.example/?a=1&b=2", true},
        {"https://", false},
        {"http:/x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"C:\\Windows\\system32\\calc.exe", false},
        {"calc", false},
        {"", false},
        {"http://a b", false},
        {"http://a\nb", false},
        {" http://a", false},
        {"http://a\x7f", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWebAddress(c.address), c.handedOn) << c.address;
    }
}

TEST(WxText, Windows1252RoundTripsThroughWxString) {
    std::string all;
    // Covers every byte but zero, including those to which Windows-1252 assigns no character, such
    // as 0x81: they too must come back unchanged.
    for (int byte = 1; byte < 256; ++byte) {
        all.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(FromWx(ToWx(all)), all);
    EXPECT_EQ(ToWx("Syst\xE9me"), wxString::FromUTF8("Syst\xC3\xA9me"));
    EXPECT_EQ(FromWx(wxString::FromUTF8("\xE2\x82\xAC")), "\x80");  // the euro sign
    EXPECT_EQ(FromWx(wxString::FromUTF8("\xE4\xB8\xAD")), "?");      // not in Windows-1252
}

}  // namespace
}  // namespace zqc
