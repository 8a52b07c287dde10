/*
 * Checks the command line in three stages: parsing arguments into an action, answering the actions
 * that need no window, and running the built program as a child process. The first two work on
 * plain values and string streams. The last goes through the shell without a usable display and
 * compares exit status, output and error text, which shows that help, version and errors end
 * cleanly before a window is needed.
 */
#include "ui/app/command_line.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/tests/file_temp_dir.h"

namespace zqc {
namespace {

using Action = CommandLine::Action;

TEST(ParseCommandLine, ReadsTheServerAndTheActions) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        std::optional<std::string> server;
    };
    // A repeated --server keeps its last value, so "a" then "b:81" gives "b:81". Help wins over a
    // bad argument and over --version, and names are case-sensitive.
    const Case cases[] = {
        {{}, Action::Run, std::nullopt},
        {{"--server", "example.org"}, Action::Run, "example.org"},
        {{"--server=10.0.0.1:8080"}, Action::Run, "10.0.0.1:8080"},
        {{"--server", "a", "--server", "b:81"}, Action::Run, "b:81"},
        // The setting is checked later, where a bad one gets its message.
        {{"--server", "host:0"}, Action::Run, "host:0"},
        {{"--help"}, Action::Help, std::nullopt},
        {{"-h"}, Action::Help, std::nullopt},
        {{"--version"}, Action::Version, std::nullopt},
        {{"--bogus", "--help"}, Action::Help, std::nullopt},
        {{"--version", "--help"}, Action::Help, std::nullopt},
        {{"--server", "x", "--version"}, Action::Version, "x"},
        {{"--bogus"}, Action::Usage, std::nullopt},
        {{"list"}, Action::Usage, std::nullopt},
        {{"--server"}, Action::Usage, std::nullopt},
        {{"--Server", "x"}, Action::Usage, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += "[" + arg + "]";
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.action, c.action) << shown;
        // For Help and Usage the server is left open, as nothing there depends on it.
        if (c.action == Action::Run || c.action == Action::Version) {
            EXPECT_EQ(line.server, c.server) << shown;
        }
        // An error text goes with Usage alone: "--bogus --help" ends as Help and must carry none.
        EXPECT_EQ(line.error.empty(), c.action != Action::Usage) << shown;
    }
}

TEST(ParseCommandLine, NamesTheFirstBadArgument) {
    EXPECT_EQ(ParseCommandLine({"--nope", "--other"}).error, "unknown argument '--nope'");
    EXPECT_NE(ParseCommandLine({"--server"}).error.find("--server needs a value"), std::string::npos);
}

TEST(RunWithoutWindows, PrintsAndGivesTheExitStatus) {
    std::ostringstream out, err;
    EXPECT_EQ(RunWithoutWindows(ParseCommandLine({"--version"}), out, err), ExitOk);
    EXPECT_EQ(out.str(), "zqc 1.22\n");
    EXPECT_EQ(err.str(), "");

    // Only the output needs emptying here; nothing has been written to the error stream so far.
    out.str("");
    EXPECT_EQ(RunWithoutWindows(ParseCommandLine({"--help"}), out, err), ExitOk);
    EXPECT_EQ(out.str(), UsageText());
    EXPECT_EQ(err.str(), "");

    out.str("");
    EXPECT_EQ(RunWithoutWindows(ParseCommandLine({"-x"}), out, err), ExitUsage);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "zqc: unknown argument '-x'\n" + UsageText());

    // No value means that nothing was settled here and the program should go on to open its
    // window.
    EXPECT_EQ(RunWithoutWindows(ParseCommandLine({"--server", "h"}), out, err), std::nullopt);
}

// The built program, with no display to reach: these must end before the toolkit starts.
struct ProgramRun {
    // Stays -1 unless the process ended by a normal exit.
    int status = -1;
    std::string out;
    std::string err;
};

// The display text goes to env as it is, so it can unset the variable or set it. The arguments are
// not quoted either: the shell splits "--colour blue" into two.
ProgramRun RunProgram(const std::string& args, const std::string& display = "-u DISPLAY") {
    test::TemporaryDirectory directory;
    const std::string command = "env -u WAYLAND_DISPLAY " + display + " '" + std::string(ZQC_PROGRAM) + "' " +
                                args + " >'" + directory.File("out") + "' 2>'" + directory.File("err") +
                                "' </dev/null";
    // Gives a wait status, not the exit code, so it has to be decoded first.
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // Both files must be read before the temporary directory goes at the end of this function.
    run.out = test::ReadBytes(directory.File("out"));
    run.err = test::ReadBytes(directory.File("err"));
    return run;
}

TEST(ZqcProgram, AnswersHelpAndVersionWithoutADisplay) {
    const ProgramRun version = RunProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zqc 1.22\n");
    EXPECT_EQ(version.err, "");

    const ProgramRun help = RunProgram("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, UsageText());
    EXPECT_EQ(help.err, "");
}

TEST(ZqcProgram, RefusesAnUnknownOptionWithTheUsage) {
    // Both words are unknown arguments, yet only the first is named.
    const ProgramRun run = RunProgram("--colour blue");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zqc: unknown argument '--colour'\n" + UsageText());
}

TEST(ZqcProgram, SaysSoInOneLineWhenNoDisplayCanBeOpened) {
    // No window can open: one line and status 1, not the toolkit's
    // assertions and a trap; nothing is written to the current directory.
    for (const char* display : {"-u DISPLAY", "DISPLAY=:999"}) {
        SCOPED_TRACE(display);
        const ProgramRun run = RunProgram("--server 127.0.0.1:1", display);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "zqc: cannot open the display\n");
    }
}

}  // namespace
}  // namespace zqc
