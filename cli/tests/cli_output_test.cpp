// What zqc-cli shows of a server that fails or sends hostile text: the exit
// status and message of a failed load, and controls written visibly.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/tests/cli_run.h"
#include "protocol/list.h"
#include "tests/support/list_records.h"
#include "tests/support/loopback_server.h"

namespace zqc::cli {
namespace {

using namespace std::chrono_literals;
using test::ConnectionScript;

// Builds one complete list record in which only the short description varies, so a test can place
// arbitrary bytes in a field that list prints. Designated initialisers have to follow the order in
// which the struct declares its members.
std::string Record(const std::string& description) {
    return test::ListPiece({.xmlfile = "C1300000000.000.xml", .xmlsubv = "000", .hostfile = "C1300000000.000.bin",
                            .download = "0", .file = "demo.zq", .date = 1300000000, .contributor = "Bob",
                            .password = "pw", .zqversion = "4.60", .osx = " ", .sdescription = description,
                            .ldescription = "long", .category = "C013", .tags = "", .tagwindow = "1", .taglinux = "0",
                            .tagmac = "0", .zqpostlink = ""});
}

// Runs one command against a server that lives only for this call, with empty standard input. The
// short timeouts keep the failing cases quick, and the scripts below are built to outlast them.
CliRun RunAgainst(const ConnectionScript& script, const std::vector<std::string>& command) {
    test::LoopbackServer server(script);
    CliEnvironment environment;
    environment.timeouts = {1000ms, 1000ms, 1500ms};
    std::vector<std::string> args = {"--server", "127.0.0.1:" + std::to_string(server.Port()), "--lang", "en"};
    args.insert(args.end(), command.begin(), command.end());
    return RunWithInput(args, environment, "");
}

TEST(CliListFailure, ServerThatBringsNoLibraryIsAFailureNotAnEmptyList) {
    // The record itself is complete, but without a Content-Length only the closing of the
    // connection could end the body. Held open for up to 5 s, it outlasts every timeout set in
    // RunAgainst.
    ConnectionScript stalled = test::CannedAnswer("HTTP/1.1 200 OK\r\n\r\n" + Record("late"));
    stalled.end = ConnectionScript::End::HoldOpen;
    stalled.holdLimit = 5s;
    ConnectionScript trickled = test::CannedAnswer("HTTP/1.1 200 OK\r\n\r\n");
    // 100 chunks at 100 ms each would take about 10 s, while each single gap stays far below the
    // 1000 ms timeouts.
    trickled.answer.insert(trickled.answer.end(), 100, test::AnswerChunk{"x", 100ms});
    struct Case {
        const char* label;
        ConnectionScript script;
        int status;
        std::string message;  // after "The server 127.0.0.1:PORT "
    };
    // The error answer carries a valid record on purpose: the status has to win, and the record
    // must not be listed.
    const Case cases[] = {
        {"error status", test::CannedAnswer("HTTP/1.1 500 Internal Server Error\r\n\r\n" + Record("x")),
         ExitRefused, "answered with an error (status 500)\n"},
        {"no whole answer in time", stalled, ExitNotConnected, "did not answer in time\n"},
        // A byte every 100 ms never lets a receive time out: the answer's own
        // limit ends it.
        {"a trickled answer", trickled, ExitNotConnected, "did not answer in time\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both commands depend on the same list, so each must report the failure in the same way
        // instead of printing an empty result.
        for (const char* command : {"list", "categories"}) {
            const CliRun run = RunAgainst(c.script, {command});
            EXPECT_EQ(run.status, c.status) << command;
            EXPECT_EQ(run.out, "") << command;
            // The port changes with each run, so the message is checked by its start and its end.
            EXPECT_TRUE(run.err.starts_with("The server 127.0.0.1:")) << run.err;
            EXPECT_TRUE(run.err.ends_with(c.message)) << run.err;
        }
    }
}

TEST(CliListFailure, TooManyRecordsExitWithFour) {
    // Each separator ends one empty record, which makes this exactly one record more than the
    // limit.
    const CliRun run = RunAgainst(test::CannedAnswer(std::string(MaxListRecords + 1, RecordSeparator)), {"list"});
    EXPECT_EQ(run.status, ExitRefused);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.ends_with(" is larger than allowed\n")) << run.err;
}

// The kind of result decides, not the HTTP status beside it: TooLarge and Incomplete are refused
// even with status 200.
TEST(ListLoadExitStatus, ThreeForNoAnswerFourForABadOne) {
    EXPECT_EQ(ListLoadExitStatus({ListLoadResult::Loaded, 200}), ExitOk);
    EXPECT_EQ(ListLoadExitStatus({ListLoadResult::NotConnected, 0}), ExitNotConnected);
    EXPECT_EQ(ListLoadExitStatus({ListLoadResult::TimedOut, 0}), ExitNotConnected);
    EXPECT_EQ(ListLoadExitStatus({ListLoadResult::ErrorStatus, 404}), ExitRefused);
    EXPECT_EQ(ListLoadExitStatus({ListLoadResult::TooLarge, 200}), ExitRefused);
    EXPECT_EQ(ListLoadExitStatus({ListLoadResult::Incomplete, 200}), ExitRefused);
}

TEST(EscapeField, ControlsReachTheTerminalAsHexEscapes) {
    struct Case {
        std::string field;
        std::string shown;
    };
    // Input is Windows-1252 and output UTF-8. Bytes such as \x9B are terminal controls in Latin-1
    // but printable here, so the last case expects \x80, \x9B and \x9F converted to characters,
    // not escaped.
    const Case cases[] = {
        {"\x1B[2J\x1B]0;owned\x07", "\\x1B[2J\\x1B]0;owned\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x01\x08\x0B\x0C\x1F", "\\x01\\x08\\x0B\\x0C\\x1F"},
        {"del\x7F", "del\\x7F"},
        // Undefined in Windows-1252: they would become C1 controls in UTF-8.
        {"\x81\x8D\x8F\x90\x9D", "\\x81\\x8D\\x8F\\x90\\x9D"},
        // The escapes already in use stay as they are, and so does text.
        {"t\tr\rn\n\\", "t\\tr\\rn\\n\\\\"},
        {"\x80\x9B\x9F \xA0\xE9~", "\xE2\x82\xAC\xE2\x80\xBA\xC5\xB8 \xC2\xA0\xC3\xA9~"},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeField(c.field), c.shown);
}

TEST(EscapeField, ListedServerTextCarriesNoEscapeSequence) {
    // The description mixes an ASCII escape sequence with \x9D, a byte that has no Windows-1252
    // character, to check that list itself applies the escaping.
    const CliRun run = RunAgainst(test::CannedAnswer("HTTP/1.1 200 OK\r\n\r\n" + Record("red\x1B[31m\x9D")),
                                  {"list"});
    ASSERT_EQ(run.status, ExitOk) << run.err;
    EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
    // The tabs on both sides pin the whole column, so the escaped text must fill the field with
    // nothing added or lost.
    EXPECT_NE(run.out.find("\tred\\x1B[31m\\x9D\t"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace zqc::cli
