/*
 * Pins down the exact text of a request and the reading of the status line that answers it, with
 * no network involved. EncodeQueryValue turns a value into text that cannot break the query,
 * BuildQueryRequest joins such values into a request header, and AnswerStatus works on the other
 * end, turning the first line of an answer into a number that Accepted judges. The tests share no
 * state and can run in any order.
 */
#include "protocol/transport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zqc {
namespace {

TEST(EncodeQueryValue, EncodesValuesThatWouldCutOrChangeTheQuery) {
    struct Case {
        std::string value;
        std::string encoded;
    };
    // Bytes from 0x80 up have to be taken as unsigned single bytes: 0xE9 becomes %E9, not the
    // %C3%A9 that a conversion to UTF-8 would give.
    const Case cases[] = {
        {"a b&c", "a%20b%26c"},
        {"Drag & Drop", "Drag%20%26%20Drop"},
        {"100%", "100%25"},
        {"\xE9", "%E9"},
        {"caf\xE9 cr\xE8me", "caf%E9%20cr%E8me"},
        {"\x80\xFF", "%80%FF"},
        {"<?", "%3C?"},
        {"C++", "C%2B%2B"},
        {"#", "%23"},
        {"a=b", "a%3Db"},
        {"line\r\nnext", "line%0D%0Anext"},
        {"say \"hi\"", "say%20%22hi%22"},
        {"http://x.org/a;b?c:d@e$f,g", "http://x.org/a;b?c:d@e$f,g"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeQueryValue(c.value), c.encoded) << "value: " << c.value;
    }
}

TEST(EncodeQueryValue, KeepsExactlyTheSafeBytesAndHexEncodesAllOthers) {
    const std::string kept =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
        "-_.!~*'()"
        ";/?:@$,";
    ASSERT_EQ(kept.size(), 78u);
    for (int byte = 0; byte < 256; ++byte) {
        const std::string value(1, static_cast<char>(byte));
        std::string expected = value;
        // The search takes a char, not a C string, so byte 0 is looked up like the others, is not
        // found and must come out as %00.
        if (kept.find(static_cast<char>(byte)) == std::string::npos) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned>(byte));
            expected = hex;
        }
        EXPECT_EQ(EncodeQueryValue(value), expected) << "byte 0x" << std::hex << byte;
    }
}

// The path already ends in '?', yet a '&' stands before the first name too, and an empty value
// keeps its name and '='.
TEST(BuildQueryRequest, EncodesEachValueAndEndsTheHeader) {
    ServerConfig server;
    server.host = "zorqa.example";
    server.port = 8080;
    const std::string request = BuildQueryRequest(
        server, "/zqc/zqcxmlremove.php?", {{"name", "J Doe"}, {"pass", "a&b=c"}, {"empty", ""}}, false);
    EXPECT_EQ(request,
              "POST /zqc/zqcxmlremove.php?&name=J%20Doe&pass=a%26b%3Dc&empty= HTTP/1.0\r\n"
              "Host: zorqa.example:8080\r\n"
              "\r\n");
}

TEST(BuildQueryRequest, AddsTheFormContentTypeLineWhenAsked) {
    ServerConfig server;
    server.host = "zorqa.example";
    EXPECT_EQ(BuildQueryRequest(server, "/p?", {{"k", "v"}}, true),
              "POST /p?&k=v HTTP/1.0\r\n"
              "Content-Type: application/x-www-form-urlencoded; charset=iso-8859-1\r\n"
              "Host: zorqa.example\r\n"
              "\r\n");
}

}  // namespace
TEST(AnswerStatus, ReadsOnlyAWellFormedStatusLine) {
    struct Case {
        const char* answer;
        int status;
    };
    // A status counts when "HTTP/" starts at the first byte and exactly three digits follow the
    // version, up to a blank, a line end or the end of the text; otherwise the result is 0.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n", 200},
        {"HTTP/1.0 403 Forbidden\r\n", 403},
        {"HTTP/1.1 413\r\n", 413},
        {"HTTP/1.1 500", 500},
        {"HTTP/1.1 20 OK", 0},
        {"HTTP/1.1 2000 OK", 0},
        {"HTTP/1.1 2x0 OK", 0},
        {"http/1.1 200 OK", 0},
        {" HTTP/1.1 200 OK", 0},
        {"<html>403</html>", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(AnswerStatus(c.answer), c.status) << c.answer;
    // A 2xx code is accepted, a redirect is not, and a failed connection outweighs even a 200.
    EXPECT_TRUE((RequestAnswer{false, 204}).Accepted());
    EXPECT_FALSE((RequestAnswer{false, 302}).Accepted());
    EXPECT_FALSE((RequestAnswer{true, 200}).Accepted());
}

}  // namespace zqc
