/*
 * Checks how a file name and a hostfile become a local path, a request target and a URL, without
 * opening a connection or touching a file. Tables pair inputs with expected results for the
 * separate functions, and the MakeFetchJob test then checks how one job combines those results.
 */
#include "fetch/fetch_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zqc {
namespace {

ServerConfig Host(std::string host, std::uint16_t port = 80) {
    ServerConfig server;
    server.host = std::move(host);
    server.port = port;
    return server;
}

TEST(FileNamePart, KeepsOnlyWhatFollowsTheLastSeparator) {
    // The slash, the backslash and the colon count as separators. A name part of "." or ".."
    // becomes empty, since it would name a directory, while "..." and ".hidden" are ordinary
    // names.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Demo.zq", "Demo.zq"},
        {"..\\..\\x.zq", "x.zq"},
        {"C:\\temp\\x.zq", "x.zq"},
        {"C:x.zq", "x.zq"},
        {"/etc/passwd", "passwd"},
        {"a/b\\c", "c"},
        {"dir\\", ""},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"a\\..", ""},
        {"a/.", ""},
        {"...", "..."},
        {".hidden", ".hidden"},
        {"caf\xE9 \xA4.zq", "caf\xE9 \xA4.zq"},
    };
    for (const auto& [file, name] : cases) EXPECT_EQ(FileNamePart(file), name) << file;
}

TEST(PathExtension, IsTheTextAfterALastDotOfTheNamePart) {
    // Dots before the last separator don't count, so "a.b/c" has no extension. A leading dot does
    // count, so "dir/.zq" gives "zq".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Demo.zq", "zq"},      {"old.notes.txt", "txt"}, {"README", ""},         {"a.b/c", ""},
        {"a.b\\c", ""},         {"dir/.zq", "zq"},        {"name.", ""},          {".", ""},
        {"..", ""},             {"/home/u/", ""},         {"C:\\d.v2\\f.ZQI", "ZQI"},
    };
    for (const auto& [path, extension] : cases) EXPECT_EQ(PathExtension(path), extension) << path;
}

TEST(IsTextFile, TakesTheThreeExtensionsInAnyCase) {
    // The whole extension has to match, so "x.zqq" and "x.z" fail, and "zq" without a dot is only
    // a name.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Demo.zq", true},       {"Demo.ZQ", true},        {"notes.TXT", true},  {"lib.Zqi", true},
        {"old.notes.txt", true}, {"/d/x.zq", true},        {"README", false},    {"a.b/c", false},
        {".", false},            {"..", false},            {"tool.zip", false},  {"x.zqq", false},
        {"x.z", false},          {"x.txt.bak", false},     {"zq", false},        {"", false},
    };
    for (const auto& [path, text] : cases) EXPECT_EQ(IsTextFile(path), text) << path;
}

TEST(FetchTarget, EncodesWhatCannotStandInARequestTarget) {
    const ServerConfig server = Host("zorqa.example");
    // The percent sign is encoded too, so "100%" becomes "100%25" and decodes back to the same
    // name. The size 6 keeps the leading zero byte, at which a plain literal would end.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C1300000000.000.bin", "/zqc/upload/C1300000000.000.bin"},
        {"my file.zq", "/zqc/upload/my%20file.zq"},
        {"a\r\nHost: evil", "/zqc/upload/a%0D%0AHost:%20evil"},
        {"100%?#x", "/zqc/upload/100%25%3F%23x"},
        {std::string("\0\t\x7F\x80\xE9\xFF", 6), "/zqc/upload/%00%09%7F%80%E9%FF"},
        {"a&b=c+d~!$'()*,;:@/", "/zqc/upload/a&b=c+d~!$'()*,;:@/"},
    };
    for (const auto& [hostfile, target] : cases) EXPECT_EQ(FetchTarget(server, hostfile), target) << hostfile;
}

TEST(BuildFetchUrl, NamesThePortOnlyWhenItIsNot80) {
    EXPECT_EQ(BuildFetchUrl(Host("zorqa.example"), "C1.000.bin"), "http://zorqa.example/zqc/upload/C1.000.bin");
    EXPECT_EQ(BuildFetchUrl(Host("127.0.0.1", 8080), "a b"), "http://127.0.0.1:8080/zqc/upload/a%20b");
}

TEST(MakeFetchJob, PutsTheNamePartStraightAfterTheDirectory) {
    // Two different values, so that swapped timeouts would be noticed.
    const platform::TcpTimeouts timeouts{std::chrono::milliseconds(5), std::chrono::milliseconds(6)};
    const FetchJob job =
        MakeFetchJob(FetchMode::Copy, Host("h", 81), timeouts, "C1.000.bin", "..\\..\\x.zq", "C:\\Downloads\\");
    EXPECT_EQ(job.mode, FetchMode::Copy);
    EXPECT_EQ(job.server.host, "h");
    EXPECT_EQ(job.server.port, 81);
    EXPECT_EQ(job.timeouts.connect.count(), 5);
    EXPECT_EQ(job.timeouts.receive.count(), 6);
    EXPECT_EQ(job.hostfile, "C1.000.bin");
    EXPECT_EQ(job.directory, "C:\\Downloads\\");
    EXPECT_EQ(job.name, "x.zq");
    EXPECT_EQ(job.url, "http://h:81/zqc/upload/C1.000.bin");
    EXPECT_EQ(job.localPath, "C:\\Downloads\\x.zq");

    // A name part of ".." leaves no name, and the local path is then the bare directory. The job
    // is still built; it is DownloadFile that turns an empty name down with BadTarget.
    const FetchJob empty = MakeFetchJob(FetchMode::Download, Host("h"), timeouts, "C2.000.bin", "..", "/home/u/");
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.localPath, "/home/u/");
}

}  // namespace
}  // namespace zqc
