#pragma once
// Test helpers that need POSIX processes: a child whose files cannot grow, and
// a child that runs without root's privileges.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace zqc::test {

/// Runs body in a child process in which no file can grow beyond limit bytes
/// (this holds for root too, unlike permission bits). 1 when body returned
/// true, 0 when false, -1 when the child ended otherwise.
inline int RunWithFileSizeLimit(rlim_t limit, const std::function<bool()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        const rlimit cap{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) ::_exit(2);
        ::_exit(body() ? 1 : 0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    const int code = WEXITSTATUS(status);
    return code <= 1 ? code : -1;
}

/// Runs body with permission bits in force: directly for an ordinary user; for
/// root, in a child process that gives directory to the "nobody" user and takes
/// that user's identity, since root ignores the bits. True when body returned
/// true (in the child: when the child ended with status 0).
inline bool RunWithoutRootPrivileges(const std::string& directory, const std::function<bool()>& body) {
    if (::geteuid() != 0) return body();
    constexpr uid_t kNobody = 65534;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        std::error_code error;
        bool owned = ::chown(directory.c_str(), kNobody, kNobody) == 0;
        for (auto it = std::filesystem::recursive_directory_iterator(directory, error);
             owned && !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            owned = ::lchown(it->path().c_str(), kNobody, kNobody) == 0;
        }
        if (!owned || ::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(2);
        }
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    // Back to root, so that the directory is removed as usual.
    std::error_code error;
    ::chown(directory.c_str(), 0, 0);
    for (auto it = std::filesystem::recursive_directory_iterator(directory, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        ::lchown(it->path().c_str(), 0, 0);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zqc::test
