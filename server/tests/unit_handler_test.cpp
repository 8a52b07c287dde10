#include "server/request_handler.h"

#include <gtest/gtest.h>

#include "platform/tests/file_temp_dir.h"
#include "protocol/transport.h"
#include "server/view_page.h"

namespace zqc::server {
namespace {

std::string Query(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string query;
    for (const auto& [key, value] : pairs) query += "&" + key + "=" + EncodeQueryValue(value);
    return query;
}

std::vector<std::pair<std::string, std::string>> Fields(std::string_view stamp) {
    const std::string s(stamp);
    return {{"version", "125"}, {"xmlfile", "C" + s + ".000.xml"}, {"hostfile", "C" + s + ".000.bin"},
            {"date", s},        {"contributor", "Ann"},             {"password", "pw"}};
}

class HandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        store = ContributionStore::Open(":memory:", files.Path(), error);
        ASSERT_TRUE(store) << error;
        handler = std::make_unique<RequestHandler>(*store, 100);
    }
    HttpResponse Post(std::string_view path, const std::vector<std::pair<std::string, std::string>>& pairs) {
        return handler->Handle({"POST", std::string(path) + "?" + Query(pairs), "", ""});
    }
    test::TemporaryDirectory files;
    std::unique_ptr<ContributionStore> store;
    std::unique_ptr<RequestHandler> handler;
};

TEST_F(HandlerTest, CreateRefusesWhatItCannotStoreSafely) {
    struct Case {
        const char* name;
        std::string key;
        std::string value;
        int status;
    };
    const Case cases[] = {
        {"empty contributor", "contributor", "", 400},
        {"empty password", "password", "", 400},
        {"xmlfile with a path", "xmlfile", "../C1.xml", 400},
        {"hostfile with a path", "hostfile", "x/../../C1.bin", 400},
        {"hidden hostfile", "hostfile", ".htaccess", 400},
        {"record separator in a value", "sdescription", "price \xA4 5", 400},
        {"field separator in a value", "tags", "a\xAF" "b", 400},
        {"zero byte in a value", "ldescription", std::string("a\0b", 3), 400},
        {"accents are fine", "sdescription", "\xE9t\xE9", 201},
    };
    int stamp = 1300000000;
    for (const Case& c : cases) {
        auto pairs = Fields(std::to_string(stamp++));
        for (auto& pair : pairs) {
            if (pair.first == c.key) pair.second = c.value;
        }
        if (c.key == "sdescription" || c.key == "tags" || c.key == "ldescription") pairs.emplace_back(c.key, c.value);
        EXPECT_EQ(Post(CreatePath, pairs).status, c.status) << c.name;
    }
    EXPECT_EQ(store->Count(), 1);
}

TEST_F(HandlerTest, ABadEscapeIsRefused) {
    EXPECT_EQ(handler->Handle({"POST", std::string(CreatePath) + "?&xmlfile=C1.xml&sdescription=%E", "", ""}).status,
              400);
    EXPECT_EQ(store->Count(), 0);
}

TEST_F(HandlerTest, StateChangingEndpointsWantPost) {
    for (const std::string_view path : {CreatePath, RemovePath, UploadPath}) {
        EXPECT_EQ(handler->Handle({"GET", std::string(path) + "?" + Query(Fields("1300000000")), "", ""}).status,
                  405)
            << path;
    }
    EXPECT_EQ(store->Count(), 0);
    EXPECT_EQ(handler->Handle({"GET", std::string(ListPath), "", ""}).status, 200);
    EXPECT_EQ(handler->Handle({"GET", "/zqc/other.php", "", ""}).status, 404);
}

TEST_F(HandlerTest, AnUploadAboveTheLimitIsRefused) {
    ASSERT_EQ(Post(CreatePath, Fields("1300000000")).status, 201);
    const std::string boundary = "XyZ";
    const auto body = [&](std::size_t size) {
        return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"C:\\t\\C1300000000.000.bin\""
               "\r\n\r\n" + std::string(size, 'x') + "\r\n--" + boundary + "--";
    };
    const std::string type = "multipart/form-data; boundary=" + boundary;
    EXPECT_EQ(handler->Handle({"POST", std::string(UploadPath), type, body(101)}).status, 413);
    EXPECT_TRUE(test::DirectoryNames(files.Path()).empty());
    EXPECT_EQ(handler->Handle({"POST", std::string(UploadPath), type, body(100)}).status, 201);
    EXPECT_EQ(handler->BodyLimit(UploadPath), 100u + 64 * 1024);
}

TEST_F(HandlerTest, RemovalWithoutCredentialsIsRefused) {
    ASSERT_EQ(Post(CreatePath, Fields("1300000000")).status, 201);
    EXPECT_EQ(Post(RemovePath, {{"xmlfile", "C1300000000.000.xml"}}).status, 403);
    EXPECT_EQ(Post(RemovePath, {{"xmlfile", "C1300000000.000.xml"}, {"contributor", "Ann"}, {"password", ""}}).status,
              403);
    EXPECT_EQ(Post(RemovePath, {{"xmlfile", "../x"}, {"contributor", "Ann"}, {"password", "pw"}}).status, 400);
    EXPECT_EQ(store->Count(), 1);
}

// The lines of the view page's block, each after its line mark.
std::vector<std::string> PageLines(const std::string& page) {
    const std::size_t start = page.find("<pre class=\"code\">");
    const std::size_t stop = page.find("</pre>");
    std::vector<std::string> lines;
    if (start == std::string::npos || stop == std::string::npos) return lines;
    std::string_view block(page.data() + start + 18, stop - start - 18);
    while (!block.empty()) {
        const std::size_t end = block.find('\n');
        lines.emplace_back(block.substr(0, end));
        block.remove_prefix(end == std::string_view::npos ? block.size() : end + 1);
    }
    return lines;
}

TEST(ViewPage, EscapesTheTextAndMarksEachLine) {
    const std::string page =
        BuildViewPage("<a\"b>.zq", "<script>alert('x')</script>\r\nb & \"c\"\n\nlast\rline\x80\xE9");
    EXPECT_NE(page.find("<meta charset=\"windows-1252\">"), std::string::npos);
    EXPECT_NE(page.find("<title>&lt;a&quot;b&gt;.zq</title>"), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(PageLines(page), (std::vector<std::string>{
                                   "<i></i>&lt;script&gt;alert('x')&lt;/script&gt;",
                                   "<i></i>b &amp; \"c\"",
                                   "<i></i>",
                                   "<i></i>last\rline\x80\xE9",
                               }));
    EXPECT_TRUE(PageLines(BuildViewPage("e.zq", "")).empty()) << "an empty text shows no line";
    EXPECT_EQ(PageLines(BuildViewPage("a.zq", "one\n")).size(), 1u) << "a last line break opens no line";
}

TEST(ViewPage, TheNumbersColumnIsAsWideAsTheLastNumber) {
    struct Case {
        std::size_t lines;
        const char* width;
    };
    for (const Case c : {Case{1, "min-width: 1ch"}, Case{9, "min-width: 1ch"}, Case{10, "min-width: 2ch"},
                         Case{1000, "min-width: 4ch"}}) {
        std::string text;
        for (std::size_t i = 0; i < c.lines; ++i) text += "x\n";
        EXPECT_NE(BuildViewPage("a.zq", text).find(c.width), std::string::npos) << c.lines;
    }
}

TEST(ViewPage, APageIsAFewTimesItsFileAtMost) {
    // The texts that cost the most markup per byte of the file.
    const std::size_t size = 1 << 20;
    struct Case {
        const char* name;
        std::string text;
        double most;
    };
    const Case cases[] = {
        {"line breaks only", std::string(size, '\n'), 8.01},
        {"ampersands only", std::string(size, '&'), 5.01},
        {"CR LF lines", [&] {
             std::string text;
             while (text.size() < size) text += "\r\n";
             return text;
         }(), 4.01},
        {"source lines", [&] {
             std::string text;
             while (text.size() < size) text += "    If x < 10 : x + 1 : EndIf\r\n";
             return text;
         }(), 1.4},
    };
    for (const Case& c : cases) {
        const std::string page = BuildViewPage("a.zq", c.text);
        EXPECT_LE(static_cast<double>(page.size()), c.most * static_cast<double>(c.text.size())) << c.name;
        EXPECT_LE(page.capacity(), page.size() + 32) << c.name << ": built into a buffer of its exact size";
    }
}

}  // namespace
}  // namespace zqc::server
