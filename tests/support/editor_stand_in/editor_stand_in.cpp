/*
 * Runs the editor program as a child process and learns its window ids from one line on a pipe.
 * The constructor makes directory, pipe and process in that order and puts the reason in failure_
 * when a step fails. Text comes from the program's file while pid_ is positive, and from
 * finalText_ once Stop() has collected the child.
 */
#include "tests/support/editor_stand_in/editor_stand_in.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace zqc::test {
namespace {

// Reads one line from fd, waiting at most until end; empty on timeout or end
// of file.
std::string ReadLine(int fd, std::chrono::steady_clock::time_point end) {
    // Reads single bytes, each after a poll, so a program that stops in mid-line cannot hold the
    // caller past end; the partial line is dropped.
    std::string line;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return {};
        }
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char c = 0;
        if (read(fd, &c, 1) != 1) {
            return {};
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

EditorStandIn::EditorStandIn(std::chrono::milliseconds limit) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zqc-stand-in.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        failure_ = "no temporary directory";
        return;
    }
    directory_ = pattern;
    textFile_ = directory_ + "/text";

    int out[2];
    // Both ends close on exec in the child; the copy that dup2 puts on its stdout stays open
    // there.
    if (pipe2(out, O_CLOEXEC) != 0) {
        failure_ = "no pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string program = ZQC_EDITOR_STAND_IN_PROGRAM;
    char* arguments[] = {program.data(), textFile_.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments, environ) != 0) {
        pid_ = -1;
        failure_ = "cannot start " + program;
    }
    posix_spawn_file_actions_destroy(&actions);
    // If this process kept its write end, a program that exits early would cause no end of file
    // and ReadLine would wait out the limit.
    close(out[1]);
    if (pid_ > 0) {
        const std::string line = ReadLine(out[0], std::chrono::steady_clock::now() + limit);
        // "window 42" alone matches one number and has already set windowId_, so the reset keeps
        // Started() false. pid_ stays positive, and Stop() still ends the program.
        if (std::sscanf(line.c_str(), "window %lu inner %lu", &windowId_, &innerWindowId_) != 2) {
            windowId_ = 0;
            failure_ = "the stand-in editor did not show its window (it said \"" + line + "\")";
        }
    }
    close(out[0]);
}

EditorStandIn::~EditorStandIn() {
    Stop();
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

std::string EditorStandIn::Text() const {
    if (pid_ <= 0) {
        return finalText_;
    }
    return ReadFile(textFile_);
}

std::string EditorStandIn::Stop() {
    if (pid_ <= 0) {
        return finalText_;
    }
    kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Read after the child has ended, because it writes its text once more on SIGTERM.
    finalText_ = ReadFile(textFile_);
    pid_ = -1;
    windowId_ = 0;
    innerWindowId_ = 0;
    return finalText_;
}

}  // namespace zqc::test
