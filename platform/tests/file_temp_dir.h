#pragma once
// Test helpers for code that works with files: a temporary directory removed at
// the end, whole-file reads and writes, a child process whose files cannot
// grow, and the current directory set for one test.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zqc::test {

/// A fresh directory under the system's temporary directory, removed with all
/// it holds (read-only parts included) when the object goes.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zqc-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory() {
        std::error_code error;
        ::chmod(path_.c_str(), 0700);
        for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error)) ::chmod(it->path().c_str(), 0700);
        }
        std::filesystem::remove_all(path_, error);
    }

    /// The directory, without a trailing separator.
    const std::string& Path() const { return path_; }

    /// The path of name inside the directory.
    std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

/// The bytes of the file at path; empty when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

/// Makes the file at path hold exactly bytes.
inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

/// The names in directory, sorted.
inline std::vector<std::string> DirectoryNames(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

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

/// Moves into a directory for the object's lifetime.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::string& path) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;
    ~ScopedCurrentDirectory() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};


}  // namespace zqc::test
