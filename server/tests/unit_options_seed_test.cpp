/*
 * Checks two ways into the server: the command line, which ParseServerOptions turns into options,
 * and the sample library, which ReadSeedLibrary turns into records and SeedStore puts into a
 * store. A parse gives either a result whose fields the tests compare, or no result and a message
 * in the error string passed in. The sample tests read the real directory at ZQC_SEED_DIRECTORY,
 * while the malformed cases write a contributions.txt of their own into a temporary directory. The
 * tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "protocol/transport.h"

#include <filesystem>
#include <set>

#include "platform/tests/file_temp_dir.h"
#include "protocol/contribution.h"
#include "server/seed_library.h"
#include "server/server_options.h"

namespace zqc::server {
namespace {

// The create limits get six different numbers (7, 8, 9 and 9000, 9001, 9002), so a value that
// landed in a neighbouring scope or in the wrong unit fails here. One option uses the equals form
// among the others, which shows that both forms mix in one command line.
TEST(ParseServerOptions, ReadsEveryOption) {
    std::string error;
    const auto options = ParseServerOptions({"--listen", "0.0.0.0:0", "--data", "/d", "--seed", "--max-upload",
                                             "2048", "--threads", "3", "--timeout", "0.25", "--upload-window", "3",
                                             "--create-rate", "7", "--max-contributions", "12", "--create-bytes",
                                             "9000", "--prefix-create-rate", "8", "--prefix-create-bytes=9001",
                                             "--global-create-rate", "9", "--global-create-bytes", "9002",
                                             "--edit-rate", "4", "--max-record-bytes", "5000",
                                             "--max-library-bytes", "90000"},
                                            error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->http.host, "0.0.0.0");
    // Port 0 is a valid value, not a missing one: a socket bound to it gets a free port from the
    // system.
    EXPECT_EQ(options->http.port, 0);
    EXPECT_EQ(options->dataDirectory, "/d");
    EXPECT_TRUE(options->seed);
    EXPECT_EQ(options->maxUpload, 2048u);
    EXPECT_EQ(options->http.threads, 3u);
    // Timeouts are given in seconds and may have a fraction: 0.25 becomes 250 ms. The upload
    // window below is counted in minutes instead.
    EXPECT_EQ(options->http.readTimeout, std::chrono::milliseconds(250));
    EXPECT_EQ(options->handler.uploadWindow, std::chrono::minutes(3));
    EXPECT_EQ(options->handler.maxContributions, 12u);
    const HandlerLimits& limits = options->handler;
    EXPECT_EQ(limits.creates.address.requests, 7u);
    EXPECT_EQ(limits.creates.address.bytes, 9000u);
    EXPECT_EQ(limits.creates.prefix.requests, 8u);
    EXPECT_EQ(limits.creates.prefix.bytes, 9001u);
    EXPECT_EQ(limits.creates.global.requests, 9u);
    EXPECT_EQ(limits.creates.global.bytes, 9002u);
    EXPECT_EQ(limits.edits.address.requests, 4u);
    // The arguments hold no edit rate for a prefix: the 8 is worked out from --edit-rate, 2 * 4.
    EXPECT_EQ(limits.edits.prefix.requests, 8u) << "a network gets twice an address's edits";
    EXPECT_EQ(limits.maxRecordBytes, 5000u);
    EXPECT_EQ(limits.maxLibraryBytes, 90000u);
}

TEST(ParseServerOptions, DefaultsToLoopback) {
    std::string error;
    const auto options = ParseServerOptions({}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->http.host, "127.0.0.1");
    EXPECT_EQ(options->http.port, 8080);
    // 1 << 20 is 1048576 bytes, one MiB.
    EXPECT_EQ(options->maxUpload, std::size_t{1} << 20);
    EXPECT_EQ(options->handler.uploadWindow, std::chrono::minutes(10));
    EXPECT_EQ(options->handler.creates.address.requests, 60u);
    EXPECT_EQ(options->handler.maxContributions, 100000u);
    // The list the server may grow to is one the clients take whole.
    EXPECT_LT(options->handler.maxLibraryBytes + 4096, MaxAnswerBytes);
}

TEST(ParseServerOptions, RefusesBadValuesWithAMessage) {
    // Each row is a whole command line with one thing wrong in it: no port, a port above 65535, an
    // empty host, a zero or negative amount, a word in place of a number, a value left out, an
    // unknown name.
    const std::vector<std::vector<std::string>> cases = {
        {"--listen", "127.0.0.1"}, {"--listen", "127.0.0.1:70000"}, {"--listen", ":80"}, {"--threads", "0"},
        {"--timeout", "-1"},       {"--max-upload", "many"},        {"--data"},          {"--bogus", "1"},
        {"--create-rate", "0"},    {"--upload-window", "-3"},       {"--max-contributions", "x"},
        {"--create-bytes", "0"},   {"--max-library-bytes", "lots"}, {"--edit-rate", "-1"},
    };
    for (const auto& arguments : cases) {
        // A fresh string for each row, so the message found below belongs to this row and not to
        // the one before.
        std::string error;
        EXPECT_FALSE(ParseServerOptions(arguments, error)) << arguments[0];
        EXPECT_FALSE(error.empty());
    }
    std::string host;
    std::uint16_t port = 0;
    // The brackets only mark where the address ends; they are not part of the host that comes
    // back.
    EXPECT_TRUE(ParseListenAddress("[::1]:8080", host, port));
    EXPECT_EQ(host, "::1");
    EXPECT_EQ(port, 8080);
}

TEST(ParseServerOptions, TakesValuesAfterAnEqualsSignAndTheNetworkBounds) {
    std::string error;
    const auto options = ParseServerOptions({"--listen=localhost:81", "--data", "/d", "--max-connections=2000",
                                             "--request-timeout", "1.5", "--data=/e", "--version",
                                             "--max-connections-per-address", "7", "--max-connections-per-prefix=9",
                                             "--reserved-connections", "0", "--floor-rate", "100",
                                             "--write-timeout", "2", "--write-floor-rate", "200",
                                             "--pinned-bytes-per-address", "300", "--pinned-bytes-per-prefix", "400",
                                             "--pinned-bytes", "500", "--pinned-page-bytes", "600"},
                                            error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->http.host, "localhost");
    EXPECT_EQ(options->http.port, 81);
    // --data was given twice, first as /d and then as /e: the last one wins.
    EXPECT_EQ(options->dataDirectory, "/e");
    EXPECT_EQ(options->http.maxConnections, 2000u);
    EXPECT_EQ(options->http.requestTimeout, std::chrono::milliseconds(1500));
    // --version stands in the middle of the list, yet the options after it are read too, as the
    // checks below show.
    EXPECT_TRUE(options->version);
    const HttpServerOptions& http = options->http;
    EXPECT_EQ(http.maxConnectionsPerAddress, 7u);
    EXPECT_EQ(http.maxConnectionsPerPrefix, 9u);
    // Zero is allowed here, while --max-connections and --max-connections-per-address refuse it in
    // the table below.
    EXPECT_EQ(http.reservedConnections, 0u);
    EXPECT_EQ(http.floorRate, 100u);
    EXPECT_EQ(http.writeTimeout, std::chrono::seconds(2));
    EXPECT_EQ(http.writeFloorRate, 200u);
    EXPECT_EQ(http.pinnedBytesPerAddress, 300u);
    EXPECT_EQ(http.pinnedBytesPerPrefix, 400u);
    EXPECT_EQ(http.pinnedBytes, 500u);
    EXPECT_EQ(http.pinnedPageBytes, 600u);

    // A second parse starts from the defaults again: nothing of the 2000 connections or the 1.5
    // seconds read above carries over.
    const auto defaults = ParseServerOptions({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->http.maxConnections, 256u);
    EXPECT_EQ(defaults->http.requestTimeout, std::chrono::seconds(30));

    // Covers what the equals form adds: a flag refuses a value, and an option that needs one
    // refuses an empty one after the sign, just as it refuses none at all.
    const std::vector<std::vector<std::string>> refused = {
        {"--max-connections-per-address", "0"}, {"--floor-rate", "0"}, {"--pinned-bytes", "x"},
        {"--write-timeout", "0"},
        {"--seed=yes"}, {"--version=2"}, {"--max-connections", "0"}, {"--request-timeout=0"}, {"--timeout="},
        {"--listen="},  {"-x"},          {"--max-connections"},
    };
    for (const auto& arguments : refused) {
        EXPECT_FALSE(ParseServerOptions(arguments, error)) << arguments[0];
        EXPECT_FALSE(error.empty());
    }
}

// Ties the help text to the parser: an option dropped from either one, or renamed in only one of
// them, fails here. A new option has to be added to this list by hand.
TEST(ParseServerOptions, TheUsageNamesEveryOptionItTakes) {
    const std::string usage = UsageText();
    for (const char* name : {"--listen", "--data", "--seed", "--seed-dir", "--max-upload", "--upload-window",
                             "--create-rate", "--max-contributions", "--threads", "--timeout", "--request-timeout",
                             "--max-connections", "--version", "--help"}) {
        // The two spaces before the name and the one after it make the match exact: "  --seed " is
        // not found in a line for --seed-dir.
        EXPECT_NE(usage.find(std::string("  ") + name + " "), std::string::npos) << name;
        std::string error;
        // These three take no value, so each is a complete command line by itself. The other names
        // given alone lack their value.
        const bool flag = std::string_view(name) == "--seed" || std::string_view(name) == "--version" ||
                          std::string_view(name) == "--help";
        // Comparing with !flag for inequality means that the parse must succeed exactly when the
        // name is a flag: --help alone gives options, --data alone gives none.
        EXPECT_NE(ParseServerOptions({name}, error).has_value(), !flag) << name << ": " << error;
        // A refusal must come from the missing value, not from a name the parser does not know.
        EXPECT_EQ(error.find("unknown"), std::string::npos) << name;
    }
    // The version is spelled out, line end included, so a new version number has to be entered
    // here as well.
    EXPECT_EQ(VersionText(), "zqc-server 1.22\n");
}

TEST(ParseListenAddress, NamesAddressesAndBracketedIPv6) {
    struct Case {
        const char* text;
        bool valid;
        const char* host;
        std::uint16_t port;
    };
    // An IPv6 address needs its brackets, since without them the colon before the port can't be
    // told from those of the address. Brackets around an IPv4 address are refused too, and 65536
    // is one above the highest port.
    const Case cases[] = {
        {"127.0.0.1:8080", true, "127.0.0.1", 8080}, {"localhost:8080", true, "localhost", 8080},
        {"[::1]:8080", true, "::1", 8080},           {"[::]:0", true, "::", 0},
        {"::1:8080", false, "", 0},                  {"[127.0.0.1]:80", false, "", 0},
        {"[::1]", false, "", 0},                     {"host:", false, "", 0},
        {":80", false, "", 0},                       {"host:65536", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host;
        // Starts at 1 so that the row with port 0 passes only if the parser really wrote the 0.
        std::uint16_t port = 1;
        ASSERT_EQ(ParseListenAddress(c.text, host, port), c.valid) << c.text;
        // After a refusal only the answer counts; what host and port then hold is left open.
        if (!c.valid) continue;
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

TEST(SampleLibrary, HoldsAVariedLibraryInWindows1252) {
    std::string error;
    const auto entries = ReadSeedLibrary(ZQC_SEED_DIRECTORY, error);
    ASSERT_TRUE(entries) << error;
    // The totals here and at the end are lower bounds, so entries can be added to the sample
    // library without touching the test.
    EXPECT_GE(entries->size(), 50u);
    std::set<std::string> contributors;
    std::set<std::string> categories;
    std::set<std::string> xmlfiles;
    int links = 0;
    int withFiles = 0;
    int accented = 0;
    int multiLine = 0;
    bool demo = false;
    for (const SeedEntry& entry : *entries) {
        const ContributionRecord& r = entry.record;
        EXPECT_TRUE(IsSafeName(r[FieldXmlfile]) && IsSafeName(r[FieldHostfile])) << r[FieldXmlfile];
        // insert gives false in second for a name already in the set, which is how a duplicate
        // shows up.
        EXPECT_TRUE(xmlfiles.insert(r[FieldXmlfile]).second) << "twice: " << r[FieldXmlfile];
        EXPECT_FALSE(r[FieldContributor].empty() || r[FieldPassword].empty()) << r[FieldXmlfile];
        bool known = false;
        for (const auto& row : CategoryTable) known = known || row.code == r[FieldCategory];
        EXPECT_TRUE(known) << r[FieldXmlfile] << " " << r[FieldCategory];
        contributors.insert(r[FieldContributor]);
        categories.insert(r[FieldCategory]);
        // A link entry points to a page elsewhere: it needs an address in its link field and must
        // not bring a file.
        if (r[FieldCategory] == LinkCategoryCode) {
            ++links;
            EXPECT_TRUE(r[FieldZqpostlink].starts_with("http")) << r[FieldXmlfile];
            EXPECT_FALSE(entry.fileContent) << r[FieldXmlfile];
        }
        if (entry.fileContent) {
            ++withFiles;
            // In UTF-8 most accented Latin letters start with the byte C3: é is C3 A9 there, but
            // the single byte E9 in Windows-1252. Finding a C3 therefore points to text that was
            // not converted.
            EXPECT_EQ(entry.fileContent->find("\xC3"), std::string::npos) << "still UTF-8: " << r[FieldXmlfile];
        }
        for (const std::string& field : r) {
            for (const char c : field) EXPECT_TRUE(c != '\xA4' && c != '\xAF') << r[FieldXmlfile];
        }
        // The bytes are à, ç, è, é, ê, ô and û in Windows-1252. An entry counts once, however many
        // of them it holds.
        if (r[FieldSdescription].find_first_of("\xE0\xE7\xE8\xE9\xEA\xF4\xFB") != std::string::npos) ++accented;
        if (r[FieldLdescription].find("\r\n") != std::string::npos) ++multiLine;
        demo = demo || (r[FieldContributor] == "demo" && r[FieldPassword] == "demo");
    }
    EXPECT_GE(contributors.size(), 5u);
    EXPECT_GE(categories.size(), 15u);
    EXPECT_GE(links, 3);
    EXPECT_GE(withFiles, 10);
    EXPECT_GE(accented, 5);
    EXPECT_GE(multiLine, 10);
    EXPECT_TRUE(demo);
}

TEST(SampleLibrary, LoadsOnceIntoAStore) {
    test::TemporaryDirectory files;
    std::string error;
    auto store = ContributionStore::Open(":memory:", files.Path(), error);
    ASSERT_TRUE(store);
    // The result holds the number of contributions added; no result means that the loading failed,
    // with the reason in error.
    const auto added = SeedStore(*store, ZQC_SEED_DIRECTORY, error);
    ASSERT_TRUE(added) << error;
    EXPECT_GT(*added, 0);
    EXPECT_EQ(store->Count(), *added);
    // The second call succeeds with 0 rather than failing, so seeding can be asked for again on a
    // store that already has the samples.
    EXPECT_EQ(SeedStore(*store, ZQC_SEED_DIRECTORY, error), 0);
    EXPECT_EQ(store->Count(), *added);
}

TEST(SampleLibrary, AMalformedFileNamesTheLine) {
    test::TemporaryDirectory directory;
    // Lines are counted from 1, and "nonsense", which has no colon, is the third.
    test::WriteBytes(directory.File("contributions.txt"), "stamp: 1300000000\ncontributor: a\nnonsense\n");
    std::string error;
    EXPECT_FALSE(ReadSeedLibrary(directory.Path(), error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    test::WriteBytes(directory.File("contributions.txt"), "==\ncontributor: a\n==\nstamp: 1300000000\n");
    EXPECT_FALSE(ReadSeedLibrary(directory.Path(), error));
    EXPECT_NE(error.find("line 2: a block without a stamp"), std::string::npos) << error;
    // The stamp is in order this time, so what is refused is the source file that does not exist,
    // and the message has to name it.
    test::WriteBytes(directory.File("contributions.txt"), "stamp: 1300000000\nsource: missing.zq\n");
    EXPECT_FALSE(ReadSeedLibrary(directory.Path(), error));
    EXPECT_NE(error.find("missing.zq"), std::string::npos) << error;
}

}  // namespace
}  // namespace zqc::server
