/*
 * Pins down how a server-supplied file name and address become a download job, using tables of
 * inputs and expected results. The small helpers are checked first: the name part, its extension,
 * the text-file test and the encoded request target. MakeFetchJob is then checked to combine those
 * rules into one job, with the remote file name feeding the URL and the cleaned local name feeding
 * the path. Preferences supply the size and time bounds, which the job must carry along.
 */
#include "fetch/fetch_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zqc {
namespace {

// The default of 80 lets cases that don't care about the port omit it; fields other than host and
// port keep their defaults.
ServerConfig Host(std::string host, std::uint16_t port = 80) {
    ServerConfig server;
    server.host = std::move(host);
    server.port = port;
    return server;
}

TEST(FileNamePart, KeepsOnlyWhatFollowsTheLastSeparator) {
    // A drive colon separates too, so "C:x.zq" gives "x.zq". Exactly "." and ".." become empty,
    // while "..." stays. Each control byte turns into one underscore, so CR LF gives two; bytes
    // from 0x80 up pass unchanged.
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
        // A name from the server never carries a line break or an escape onto the disk.
        {"line\r\nbreak.zq", "line__break.zq"},
        {"\x1B]0;title\x07\x1B[31mred.zq", "_]0;title__[31mred.zq"},
        {std::string("a\0b\x7F\x1F.zq", 8), "a_b__.zq"},
    };
    for (const auto& [file, name] : cases) EXPECT_EQ(FileNamePart(file), name) << file;
}

TEST(PathExtension, IsTheTextAfterALastDotOfTheNamePart) {
    // Dots in directories don't count: "a.b/c" has no extension. A leading dot in the name does,
    // so "dir/.zq" gives "zq". Case is preserved.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Demo.zq", "zq"},      {"old.notes.txt", "txt"}, {"README", ""},         {"a.b/c", ""},
        {"a.b\\c", ""},         {"dir/.zq", "zq"},        {"name.", ""},          {".", ""},
        {"..", ""},             {"/home/u/", ""},         {"C:\\d.v2\\f.ZQI", "ZQI"},
    };
    for (const auto& [path, extension] : cases) EXPECT_EQ(PathExtension(path), extension) << path;
}

TEST(IsTextFile, TakesTheThreeExtensionsInAnyCase) {
    // Only the last extension decides, hence "x.txt.bak" is refused, and a bare "zq" has no dot to
    // start one.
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
    // Escapes are per byte with uppercase hex. A raw CR LF would end the request line, and a raw
    // "?" or "#" would cut the path short. The explicit length of 6 keeps the leading NUL, which
    // would otherwise end the literal.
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
    // Two different values, so that swapping connect and receive would fail.
    const platform::TcpTimeouts timeouts{std::chrono::milliseconds(5), std::chrono::milliseconds(6)};
    // The directory is joined as given, with no separator added, so it must already end in one.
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

    // With ".." the name is empty and localPath is just the directory, not a file path.
    const FetchJob empty = MakeFetchJob(FetchMode::Download, Host("h"), timeouts, "C2.000.bin", "..", "/home/u/");
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.localPath, "/home/u/");
}

// The keys' defaults are the download's own; a value set by hand bounds it,
// one of 0 or less keeps the default.
TEST(DownloadLimitsOf, TakesTheHandSetBoundsOfThePreferences) {
    struct Case {
        std::int32_t limit;
        std::int32_t seconds;
        std::uint64_t maxBytes;
        std::chrono::milliseconds total;
    };
    const DownloadLimits defaults;
    const Preferences unset;
    // The first row ties the two sets of defaults together: changing one alone fails. The -1 row
    // guards against a negative limit turning into a huge unsigned one.
    const Case cases[] = {
        {unset.DownloadLimit, unset.DownloadSeconds, defaults.maxBytes, defaults.total},
        {1000, 2, 1000, std::chrono::seconds(2)},
        {0, -5, defaults.maxBytes, defaults.total},
        {-1, 0, defaults.maxBytes, defaults.total},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        Preferences preferences;
        preferences.DownloadLimit = c.limit;
        preferences.DownloadSeconds = c.seconds;
        const DownloadLimits limits = DownloadLimitsOf(preferences);
        EXPECT_EQ(limits.maxBytes, c.maxBytes);
        EXPECT_EQ(limits.total, c.total);
        EXPECT_EQ(MakeFetchJob(FetchMode::Download, Host("h"), {}, "C1.000.bin", "x.zq", "/d/", limits).limits.maxBytes,
                  c.maxBytes);
    }
    // 16 << 20 is 16777216 bytes, or 16 MiB.
    EXPECT_EQ(unset.DownloadLimit, 16 << 20);
    EXPECT_EQ(unset.DownloadSeconds, 150);
}

}  // namespace
}  // namespace zqc
