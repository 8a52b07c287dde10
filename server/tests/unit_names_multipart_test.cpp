/*
 * Checks the server's handling of names and multipart upload bodies. A body is searched for the
 * part that carries the wanted field name and a filename, which comes back with its filename and
 * content bytes unchanged. A path sent by a client is cut to its last component by a separate
 * function, and another decides whether a name is acceptable. The checks need no files or network,
 * as the bodies are built in memory.
 */
#include <gtest/gtest.h>

#include "server/multipart.h"
#include "server/names.h"

namespace zqc::server {
namespace {

TEST(IsSafeName, AllowsOnlyPlainNamesThatStayInTheirDirectory) {
    // The explicit length of 3 keeps the NUL and the b in that view. Built from the bare literal,
    // the view would end after the a and the case would not test an embedded NUL.
    const std::pair<std::string_view, bool> cases[] = {
        {"C1300000000.000.bin", true},
        {"a-b_c.D9", true},
        {"", false},
        {".hidden", false},
        {"..", false},
        {"../etc/passwd", false},
        {"a/b", false},
        {"a\\b", false},
        {"C:x", false},
        {"a b", false},
        {"caf\xE9", false},
        {std::string_view("a\0b", 3), false},
        {"%2e%2e", false},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(IsSafeName(name), safe) << name;
    // The length limit is inclusive: 64 characters pass and 65 fail.
    EXPECT_TRUE(IsSafeName(std::string(64, 'a')));
    EXPECT_FALSE(IsSafeName(std::string(65, 'a')));
}

TEST(NamePart, TakesTheTextAfterTheLastBackslashOrSlash) {
    EXPECT_EQ(NamePart("C:\\Users\\x\\C1300000000.000.bin"), "C1300000000.000.bin");
    EXPECT_EQ(NamePart("/home/x/a.bin"), "a.bin");
    // Both separators count in one path, and the later one wins whichever kind it is: C:\a/b\c.bin
    // gives c.bin.
    EXPECT_EQ(NamePart("C:\\a/b\\c.bin"), "c.bin");
    EXPECT_EQ(NamePart("plain.bin"), "plain.bin");
    // A path that ends in a separator gives an empty name, which IsSafeName refuses.
    EXPECT_EQ(NamePart("dir\\"), "");
}

const std::string Boundary = "-----------------------------306262331012750";

// The body ends directly after the closing delimiter's two dashes, with no final line break, so
// the parser must accept that ending.
std::string ClientBody(std::string_view filename, std::string_view content) {
    return "--" + Boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + std::string(filename) +
           "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + std::string(content) + "\r\n--" + Boundary + "--";
}

TEST(MultipartBoundary, ReadsQuotedAndPlainBoundaries) {
    EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=" + Boundary), Boundary);
    EXPECT_EQ(MultipartBoundary("Multipart/Form-Data; charset=x; boundary=\"a b\""), "a b");
    EXPECT_FALSE(MultipartBoundary("application/x-www-form-urlencoded"));
    EXPECT_FALSE(MultipartBoundary("multipart/form-data"));
    EXPECT_FALSE(MultipartBoundary("multipart/form-data; boundary="));
}

// The content has a line that begins with two dashes but is not the boundary, so the parser must
// match the whole delimiter. The backslashes in the filename must come back as they are, not be
// read as escapes.
TEST(FindFilePart, ReadsTheClientsBodyWithAWindowsPath) {
    const std::string content = "line 1\r\n--not the boundary\r\n\xE9\0end";
    const std::string body = ClientBody("C:\\Users\\Zo\xEB\\C1300000000.000.bin", content);
    const auto part = FindFilePart(body, Boundary, "file");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->filename, "C:\\Users\\Zo\xEB\\C1300000000.000.bin");
    EXPECT_EQ(part->content, content);
}

TEST(FindFilePart, AnEmptyFileIsAFile) {
    const auto part = FindFilePart(ClientBody("a.bin", ""), Boundary, "file");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->content, "");
}

TEST(FindFilePart, SkipsOtherPartsAndAPreamble) {
    // The wanted part comes second, with its header name in lower case and filename ahead of name,
    // so neither letter case nor parameter order may matter.
    const std::string body = "preamble\r\n--B\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhello\r\n"
                             "--B\r\ncontent-disposition: form-data; filename=\"x.bin\"; name=\"file\"\r\n\r\n"
                             "DATA\r\n--B--\r\n";
    const auto part = FindFilePart(body, "B", "file");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->filename, "x.bin");
    EXPECT_EQ(part->content, "DATA");
}

TEST(FindFilePart, RefusesBodiesThatAreCutOrHoldNoFile) {
    const std::string whole = ClientBody("a.bin", "DATA");
    // The tail removed is the line break (2), the opening dashes (2), the boundary and the closing
    // dashes (2), hence the size plus 6. What remains ends right after DATA.
    EXPECT_FALSE(FindFilePart(whole.substr(0, whole.size() - Boundary.size() - 6), Boundary, "file"))
        << "closing delimiter missing";
    // Sixty bytes take in the first delimiter line and only the start of the Content-Disposition
    // header, so the blank line before the content is never reached.
    EXPECT_FALSE(FindFilePart(whole.substr(0, 60), Boundary, "file")) << "part header cut";
    EXPECT_FALSE(FindFilePart("", Boundary, "file"));
    EXPECT_FALSE(FindFilePart(whole, "other", "file"));
    EXPECT_FALSE(FindFilePart("--B\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\nx\r\n--B--", "B", "file"))
        << "a field without filename is no file";
}

}  // namespace
}  // namespace zqc::server
