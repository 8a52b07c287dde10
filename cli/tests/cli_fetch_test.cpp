/*
 * Runs the fetch command of RunCli in-process against a scripted loopback server, then compares
 * the exit status, both output streams, the requests the server received and the files left on
 * disk. Fetch plays one run: the server answers the first connection with the list and the second
 * with the file, because the command looks the hostfile up in the list before it downloads. The
 * fixture holds the temporary directories, the last server and the log of binary-output calls, so
 * a test reads served requests before its next Fetch replaces that server. File names are
 * Windows-1252 bytes on disk but UTF-8 in messages, hence \xE9 beside \xC3\xA9.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/tests/file_temp_dir.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_environment.h"

namespace zqc::cli {
namespace {

using namespace std::chrono_literals;
using test::ConnectionScript;
using test::DirectoryNames;
using test::ReadBytes;

// Two records: a source file whose stored name differs from its file's, with
// directory parts, and a link without a file.
std::string ListAnswer() {
    // Joins 18 fields with \xAF and closes the record with \xA4. The separator goes before each
    // field but the first, so the empty last field still leaves a trailing \xAF in front of \xA4.
    const auto record = [](const std::string& hostfile, const std::string& file) {
        const std::vector<std::string> fields = {"C1.000.xml", "000", hostfile, "0", file, "1300000000", "Bob",
                                                 "pw", "4.60", " ", "short", "long", "C013", "", "1", "1", "0", ""};
        std::string piece;
        for (std::size_t i = 0; i < fields.size(); ++i) piece += (i > 0 ? "\xAF" : "") + fields[i];
        return piece + '\xA4';
    };
    // Without a Content-Length the list body ends where the connection closes.
    return "HTTP/1.1 200 OK\r\n\r\n" + record("C1300000000.000.bin", "..\\src\\d\xE9mo.zq") +
           record("C1200000000.000.bin", "");
}

// The stated length is what lets a shortened body be recognised, as the cut case below relies on.
std::string FileAnswer(std::string_view body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Gives each test an empty download directory and a cache directory of its own, so that leftovers
// in either can be checked by listing them.
class CliFetchTest : public ::testing::Test {
protected:
    // The list request, then the download.
    CliRun Fetch(const std::string& fileAnswer, std::vector<std::string> args) {
        // Each call starts a new server with exactly two scripted answers, so a test may call
        // Fetch repeatedly; server_ then refers to the latest run only.
        server_ = std::make_unique<test::LoopbackServer>(
            std::vector<ConnectionScript>{test::CannedAnswer(ListAnswer()), test::CannedAnswer(fileAnswer)});
        // Goes in front of the caller's arguments: a test that passes its own --lang fr has it
        // later on the line, and the French messages show that the later one wins.
        args.insert(args.begin(), {"--server", "127.0.0.1:" + std::to_string(server_->Port()), "--lang", "en"});
        std::ostringstream out;
        std::ostringstream err;
        CliEnvironment environment;
        environment.timeouts = {1000ms, 2000ms};
        // Copies what out holds at the moment of the call, which shows whether the stream was
        // readied before or after bytes were written.
        environment.binaryOutput = [this, &out] {
            binaryOutputs_.push_back(out.str());
        };
        const int status = RunCli(args, out, err, environment);
        return {status, out.str(), err.str()};
    }

    std::string DownloadDir() const { return dir_.Path() + "/"; }

    test::TemporaryDirectory dir_;
    test::TemporaryDirectory cache_;
    // Must stay below cache_, whose path it reads; members are initialised in declaration order
    // and destroyed in reverse, so the variable object also goes before the directory.
    test::ScopedEnvironmentVariable cacheVariable_{"XDG_CACHE_HOME", cache_.Path()};
    std::unique_ptr<test::LoopbackServer> server_;
    std::vector<std::string> binaryOutputs_;  ///< what out held each time it was readied for bytes
};

TEST_F(CliFetchTest, ToDashWritesTheFilesBytesAloneToStandardOutput) {
    // The length is given because the text holds a NUL: 4 letters, CR LF, NUL, \xFF, two LF and
    // "end" make 13 bytes. Line ends of both kinds would reveal any text-mode translation.
    const std::string body("line\r\n\0\xFF\n\nend", 13);
    // With the test directory as the current one, a file written by mistake under a relative name
    // would show up in the listing below.
    const test::ScopedCurrentDirectory inside(dir_.Path());
    const CliRun run = Fetch(FileAnswer(body), {"fetch", "C1300000000.000.bin", "--to", "-"});
    ASSERT_EQ(run.status, ExitOk) << run.err;
    EXPECT_EQ(run.out, body);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(binaryOutputs_, std::vector<std::string>{""}) << "readied once, before any byte";
    EXPECT_TRUE(DirectoryNames(dir_.Path()).empty());
    EXPECT_TRUE(DirectoryNames(cache_.Path() + "/zqc").empty()) << "the temporary file is gone";

    // Also covers the --to=- spelling. With no target path to name, the message gives the hostfile
    // as it was typed.
    const CliRun failed = Fetch("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", {"fetch", "x.zq", "--to=-"});
    EXPECT_EQ(failed.status, ExitFetchFailed);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "Unable To download the file x.zq (HTTP status 404)\n");
}

TEST_F(CliFetchTest, AnExistingFileIsReplacedOnlyWithForce) {
    // Takes the name the record leads to: "..\src\d\xE9mo.zq" loses its directory parts, so the
    // download cannot climb out of the chosen directory.
    test::WriteBytes(DownloadDir() + "d\xE9mo.zq", "first");
    const CliRun kept = Fetch(FileAnswer("second"), {"fetch", "C1300000000.000.bin", "--to", dir_.Path()});
    EXPECT_EQ(kept.status, ExitUsage);
    EXPECT_EQ(kept.err, "zqc-cli: " + DownloadDir() + "d\xC3\xA9mo.zq exists already; --force replaces it\n");
    EXPECT_EQ(kept.out, "");
    EXPECT_EQ(ReadBytes(DownloadDir() + "d\xE9mo.zq"), "first");
    // Asks for two connections but waits only 300 ms, since the second must not come: the existing
    // file is noticed before the download starts.
    EXPECT_EQ(server_->Served(2, 300ms).size(), 1u) << "only the list was asked for";

    const CliRun french = Fetch(FileAnswer("second"), {"--lang", "fr", "fetch", "C1300000000.000.bin", "--to", dir_.Path()});
    EXPECT_EQ(french.err, "zqc-cli: " + DownloadDir() + "d\xC3\xA9mo.zq existe d\xC3\xA9j\xC3\xA0 ; --force le remplace\n");

    const CliRun replaced = Fetch(FileAnswer("second"), {"fetch", "C1300000000.000.bin", "--force", "--to", dir_.Path()});
    ASSERT_EQ(replaced.status, ExitOk) << replaced.err;
    EXPECT_EQ(ReadBytes(DownloadDir() + "d\xE9mo.zq"), "second");
}

// The stored name from the record decides the file name, while the request still uses the
// hostfile. The path is printed in UTF-8, yet the file on disk keeps the single byte \xE9.
TEST_F(CliFetchTest, WritesTheFileUnderItsRecordsNameAndPrintsThePath) {
    const std::string body("line\r\n\0\xFF", 8);
    const CliRun run = Fetch(FileAnswer(body), {"fetch", "C1300000000.000.bin", "--to", dir_.Path()});
    ASSERT_EQ(run.status, ExitOk) << run.err;
    EXPECT_EQ(run.out, DownloadDir() + "d\xC3\xA9mo.zq\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(DownloadDir() + "d\xE9mo.zq"), body);
    // A listing with exactly one entry also proves that no temporary file stays beside the
    // download.
    EXPECT_EQ(DirectoryNames(dir_.Path()), std::vector<std::string>{"d\xE9mo.zq"});
    const auto served = server_->Served(2);
    // Asserted, not expected, because served[1] below would be out of range if the download was
    // never requested.
    ASSERT_EQ(served.size(), 2u);
    EXPECT_EQ(served[1].received.substr(0, served[1].received.find("\r\n")),
              "GET /zqc/upload/C1300000000.000.bin HTTP/1.1");
}

// Only the part after the last slash names the local file, so no "old" directory is needed. The
// request keeps the whole hostfile, with its slash intact and the space sent as %20.
TEST_F(CliFetchTest, AHostfileWithoutARecordGivesItsOwnNamePart) {
    const CliRun run = Fetch(FileAnswer("x"), {"fetch", "old/my file.txt", "--to", DownloadDir()});
    ASSERT_EQ(run.status, ExitOk) << run.err;
    EXPECT_EQ(run.out, DownloadDir() + "my file.txt\n");
    EXPECT_EQ(ReadBytes(DownloadDir() + "my file.txt"), "x");
    const auto served = server_->Served(2);
    ASSERT_EQ(served.size(), 2u);
    EXPECT_EQ(served[1].received.substr(0, served[1].received.find("\r\n")),
              "GET /zqc/upload/old/my%20file.txt HTTP/1.1");
}

TEST_F(CliFetchTest, TheDirectoryDefaultsToTheCurrentOneAndIsMadeAbsolute) {
    std::filesystem::create_directory(dir_.File("sub"));
    const test::ScopedCurrentDirectory inside(dir_.Path());
    // Read after the change of directory, because the system may report the path with symbolic
    // links resolved, unlike dir_.Path().
    const std::string current = std::filesystem::current_path().string() + "/";
    const CliRun here = Fetch(FileAnswer("here"), {"fetch", "a.zq"});
    ASSERT_EQ(here.status, ExitOk) << here.err;
    EXPECT_EQ(here.out, current + "a.zq\n");
    const CliRun sub = Fetch(FileAnswer("sub"), {"fetch", "b.zq", "--to", "sub"});
    ASSERT_EQ(sub.status, ExitOk) << sub.err;
    EXPECT_EQ(sub.out, current + "sub/b.zq\n");
    EXPECT_EQ(ReadBytes(dir_.File("a.zq")), "here");
    EXPECT_EQ(ReadBytes(dir_.File("sub/b.zq")), "sub");
}

TEST_F(CliFetchTest, AFailedDownloadExitsWithFourAndLeavesNothing) {
    struct Case {
        std::string answer;
        std::vector<std::string> args;
        std::string err;
    };
    // The header promises 10 bytes; dropping the last 3 leaves "whole b", 7 bytes, before the
    // connection ends.
    const std::string cut = FileAnswer("whole body");
    const std::vector<Case> cases = {
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", {"fetch", "C1300000000.000.bin", "--to", DownloadDir()},
         "Unable To download the file " + DownloadDir() + "d\xC3\xA9mo.zq (HTTP status 404)\n"},
        {cut.substr(0, cut.size() - 3), {"fetch", "x.zq", "--to", DownloadDir()},
         "Unable To download the file " + DownloadDir() + "x.zq (file cut short)\n"},
        {"", {"fetch", "x.zq", "--to", DownloadDir()},
         "Unable To download the file " + DownloadDir() + "x.zq (no answer from the server)\n"},
        // The link has no file to name the download: nothing is asked for.
        {FileAnswer("x"), {"fetch", "C1200000000.000.bin", "--to", DownloadDir()}, "This contribution has no file\n"},
        {FileAnswer("x"), {"fetch", "x.zq", "--to", dir_.File("missing")},
         "Unable To download the file " + dir_.File("missing") + "/x.zq (empty file name or no such directory)\n"},
    };
    // The directory must be empty after every case, which rules out partial files and, for the
    // last case, a "missing" directory created on the way.
    for (const Case& c : cases) {
        const CliRun run = Fetch(c.answer, c.args);
        EXPECT_EQ(run.status, ExitFetchFailed) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(DirectoryNames(dir_.Path()).empty()) << c.err;
    }

    const CliRun french = Fetch(cases[0].answer, {"--lang", "fr", "fetch", "C1300000000.000.bin", "--to", DownloadDir()});
    // The literal is split after \xA9 because the c of "charger" is a hex digit and would be read
    // as part of the escape.
    EXPECT_EQ(french.err, "Impossible de t\xC3\xA9l\xC3\xA9" "charger le fichier " + DownloadDir() +
                              "d\xC3\xA9mo.zq (statut HTTP 404)\n");
}

// Nothing listens on the port, so the run already fails at the list request and the message speaks
// of the connection, not of the file.
TEST(CliFetch, AnUnreachableServerExitsWithThree) {
    test::TemporaryDirectory dir;
    std::ostringstream out;
    std::ostringstream err;
    CliEnvironment environment;
    environment.timeouts = {1000ms, 2000ms};
    const std::string refused = "127.0.0.1:" + std::to_string(test::UnusedLoopbackPort());
    EXPECT_EQ(RunCli({"--server", refused, "--lang", "en", "fetch", "x.zq", "--to", dir.Path()}, out, err, environment),
              ExitNotConnected);
    EXPECT_EQ(err.str(), "Unable To connect To the server " + refused + "\n");
    EXPECT_TRUE(DirectoryNames(dir.Path()).empty());
}

TEST(CliFetch, BadCommandLinesExitWithTwo) {
    // In turn: no hostfile, two hostfiles, --to without a value, --to with an empty one, --to on
    // another command, --to before the command, an option fetch does not take, a value on the
    // --force flag, and --force on another command.
    const std::vector<std::vector<std::string>> cases = {
        {"fetch"},
        {"fetch", "a", "b"},
        {"fetch", "a", "--to"},
        {"fetch", "a", "--to", ""},
        {"list", "--to", "/tmp"},
        {"--to", "/tmp", "fetch", "a"},
        {"fetch", "a", "--limit", "3"},
        {"fetch", "a", "--force=yes"},
        {"list", "--force"},
    };
    for (const auto& args : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunCli(args, out, err, {}), ExitUsage) << ::testing::PrintToString(args);
        // Only the shared ending is compared, since the reason in front of it differs from case to
        // case.
        EXPECT_TRUE(err.str().ends_with("; see zqc-cli --help\n")) << err.str();
    }
}

}  // namespace
}  // namespace zqc::cli
