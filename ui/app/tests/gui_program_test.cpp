// The built zqc program on the test's X server: it opens its window, and when
// the window manager closes that window the program writes its geometry and
// ends with status 0.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/tests/file_temp_dir.h"
#include "tests/support/loopback_server.h"

namespace zqc {
namespace {

using namespace std::chrono_literals;

// Collects the standard output of a shell command. A pipe that cannot be opened gives the same
// empty text as a silent command, and the exit status is dropped.
std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
        ::pclose(pipe);
    }
    return output;
}

// A missing xprop also gives no "window id", so the test is then skipped rather than failed.
bool WindowManagerRuns() {
    return CommandOutput("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos;
}

// Waits up to limit for the child to end; its wait status, or nothing.
std::optional<int> WaitForEnd(pid_t child, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs, so the loop polls until the
        // limit. A returned status also means the child has been reaped.
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

TEST(ZqcProgramOnADisplay, EndsWithStatusZeroWhenItsWindowIsClosed) {
    if (!WindowManagerRuns()) GTEST_SKIP() << "closing a window as a user does needs the window manager";
    test::TemporaryDirectory directory;
    test::LoopbackServer server(test::CannedAnswer("HTTP/1.1 200 OK\r\n\r\n"));
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The program keeps zqc.prefs in its current directory, hence the move into the temporary
        // one. The child leaves by _exit so that it never runs the rest of the test or its
        // cleanup; 126 marks a failed chdir, 127 a failed exec.
        if (::chdir(directory.Path().c_str()) != 0) ::_exit(126);
        ::execl(ZQC_PROGRAM, "zqc", "--server", address.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The timeout bounds the --sync wait, and head keeps a single window id. Its line feed is
    // stripped below because the id goes into the middle of another command.
    std::string window =
        CommandOutput("timeout 30 xdotool search --sync --onlyvisible --pid " + std::to_string(child) +
                      " --name '^Zorqa Contribution' 2>/dev/null | head -n 1");
    while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
    if (window.empty()) {
        ::kill(child, SIGKILL);
        // Reaps the killed child before the temporary directory goes away.
        WaitForEnd(child, 5s);
        FAIL() << "the main window did not appear";
    }
    // The window can be visible while StartUp is still loading the list, so the closing key waits
    // a little.
    std::this_thread::sleep_for(500ms);
    CommandOutput("xdotool windowactivate --sync " + window + " key --clearmodifiers alt+F4 2>&1");

    const std::optional<int> status = WaitForEnd(child, 10s);
    if (!status) {
        ::kill(child, SIGKILL);
        WaitForEnd(child, 5s);
        FAIL() << "zqc did not end after its window was closed";
    }
    // The exit status has a meaning only after a normal exit; death by a signal stops the test
    // here.
    ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    const std::string preferences = test::ReadBytes(directory.File("zqc.prefs"));
    EXPECT_NE(preferences.find("PreferenceMainWidth = 800\r\n"), std::string::npos) << preferences;
    EXPECT_NE(preferences.find("PreferenceMainHeight = 600\r\n"), std::string::npos) << preferences;
}

}  // namespace
}  // namespace zqc
