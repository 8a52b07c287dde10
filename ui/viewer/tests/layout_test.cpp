#include "ui/viewer/viewer_layout.h"

#include <gtest/gtest.h>

namespace zqc {
namespace {

TEST(ViewerLayout, FollowsTheInnerSize) {
    struct Case {
        int width, height;
        ViewerRect title, web, close;
    };
    const Case cases[] = {
        // The default size: the title is narrower than at creation, the rest stays.
        {500, 500, {5, 15, 477, 22}, {5, 40, 490, 400}, {400, 470, 80, 22}},
        {800, 600, {5, 15, 777, 22}, {5, 40, 790, 500}, {700, 570, 80, 22}},
        // A remembered size is used unchecked; the gadgets keep a size the toolkit takes.
        {20, 50, {5, 15, 1, 22}, {5, 40, 10, 1}, {-80, 20, 80, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const ViewerLayout layout = ViewerLayoutFor(c.width, c.height);
        EXPECT_EQ(layout.title, c.title);
        EXPECT_EQ(layout.web, c.web);
        EXPECT_EQ(layout.close, c.close);
    }
}

TEST(ViewerLayout, PageAddressEncodesTheStoredName) {
    ServerConfig server;
    server.host = "zorqa.example";
    EXPECT_EQ(ViewPageAddress(server, "C1300000000.000.zq"),
              "http://zorqa.example/zqc/zqcview.php?&file=C1300000000.000.zq");
    server.host = "127.0.0.1";
    server.port = 8080;
    // A blank, the query's own delimiters and a byte above 0x7F cannot cut or change the name.
    EXPECT_EQ(ViewPageAddress(server, "a b&c=d+e#f\xE9"),
              "http://127.0.0.1:8080/zqc/zqcview.php?&file=a%20b%26c%3Dd%2Be%23f%E9");
}

TEST(ViewerLayout, OnlyThePageItselfStays) {
    const std::string page = "http://h:81/zqc/zqcview.php?&file=a";
    struct Case {
        const char* address;
        bool same;
    };
    const Case cases[] = {
        {"http://h:81/zqc/zqcview.php?&file=a", true},
        {"http://h:81/zqc/zqcview.php?&file=a#line12", true},
        {"http://h:81/zqc/zqcview.php?&file=b", false},
        {"http://h:81/zqc/zqcview.php?&file=a&x=1", false},
        {"https://h:81/zqc/zqcview.php?&file=a", false},
        {"about:blank", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IsSamePage(c.address, page), c.same);
    }
    EXPECT_FALSE(IsSamePage("", ""));
}

}  // namespace
}  // namespace zqc
