#include "platform/file_replace.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/input_file.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "platform/durable_file.h"
#include "platform/input_copy.h"
#include "platform/posix/file_descriptor.h"
#include "platform/temporary_files.h"

namespace zqc::platform {

namespace {

using posix::FileDescriptor;
using posix::WriteAll;

// The directory part of path ("" for a bare name) and the name part.
void SplitPath(const std::string& path, std::string& directory, std::string& name) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        directory.clear();
        name = path;
    } else {
        directory = path.substr(0, slash + 1);
        name = path.substr(slash + 1);
    }
}

// A name no other writer of this directory uses at the same time: the process
// id, a per-process counter and the clock; O_EXCL catches what is left.
std::string TemporaryName(const std::string& directory, const std::string& name) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.%llx.tmp", static_cast<long>(::getpid()),
                  counter.fetch_add(1), static_cast<unsigned long long>(ticks));
    // Hidden, and never equal to the file's own name.
    return directory + "." + name + suffix;
}

// Creates a new, empty temporary file beside name in directory; its name goes
// to temporary. An invalid descriptor when none could be made.
FileDescriptor CreateTemporaryBeside(const std::string& directory, const std::string& name, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName(directory, name);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) return FileDescriptor(fd);
    }
    return FileDescriptor(-1);
}

// Where the replacement must land: the file a symbolic link names, so that the
// link itself survives.
bool ResolveTarget(const std::string& path, std::string& target) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        target = path;
        return true;
    }
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return false;
    target = resolved.get();
    return true;
}

std::string WithSeparator(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

// Rewrites the existing file target in place: cut to nothing, written, flushed.
bool RewriteInPlace(const std::string& target, std::string_view content) {
    FileDescriptor file(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.Valid()) return false;
    const bool ok = WriteAll(file.Get(), content) && ::fsync(file.Get()) == 0;
    return file.Close() && ok;
}

// ReplaceFileContent; with rewriteWhenNoTemporary, a file that can be written
// in a directory that may not be is rewritten in place instead.
bool Replace(const std::string& path, std::string_view content, bool rewriteWhenNoTemporary) {
    if (path.empty()) return false;
    std::string target;
    if (!ResolveTarget(path, target)) return false;

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (!S_ISREG(old.st_mode)) return false;
        // A file that cannot be written keeps its content, as it would with a
        // write in place; the rename alone would only need the directory.
        FileDescriptor probe(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!probe.Valid()) return false;
    } else if (errno != ENOENT) {
        return false;
    }

    std::string directory;
    std::string name;
    SplitPath(target, directory, name);

    std::string temporary;
    FileDescriptor file = CreateTemporaryBeside(directory, name, temporary);
    if (!file.Valid()) {
        // Only a refusal of the directory: a full disk or a missing directory
        // must not cost the old content.
        const bool refused = errno == EACCES || errno == EPERM;
        return rewriteWhenNoTemporary && exists && refused && RewriteInPlace(target, content);
    }

    bool ok = WriteAll(file.Get(), content) && ::fsync(file.Get()) == 0;
    if (ok && exists) {
        ok = ::fchmod(file.Get(), old.st_mode & 07777) == 0;
        // Keeps the owner when allowed (a file of another user edited by root);
        // an ordinary user cannot give a file away, and need not.
        if (ok && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
            [[maybe_unused]] const int ignored = ::fchown(file.Get(), old.st_uid, old.st_gid);
        }
    }
    ok = file.Close() && ok;
    if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename is done; a file system that cannot flush a directory still
    // holds the new file, so a failure here changes nothing for the caller.
    SyncDirectory(directory);
    return true;
}

}  // namespace

bool ReplaceFileContent(const std::string& path, std::string_view content) { return Replace(path, content, false); }

bool ReplaceOrRewriteFileContent(const std::string& path, std::string_view content) {
    return Replace(path, content, true);
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.Valid()) return false;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || S_ISDIR(info.st_mode)) return false;

    std::string bytes;
    if (S_ISREG(info.st_mode) && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    content = std::move(bytes);
    return true;
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    const std::string current = CurrentDirectoryWithSeparator();
    if (current.empty()) return path;
    return current + path;
}

std::string CurrentDirectoryWithSeparator() {
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) return WithSeparator(buffer.data());
        if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string HomeDirectoryWithSeparator() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return WithSeparator(home);

    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') return {};
        return WithSeparator(found->pw_dir);
    }
}

std::string PrivateWorkDirectory() {
    std::string cache;
    if (const char* variable = std::getenv("XDG_CACHE_HOME"); variable != nullptr && variable[0] == '/') {
        cache = WithSeparator(variable);
    } else {
        const std::string home = HomeDirectoryWithSeparator();
        if (home.empty()) return {};
        cache = home + ".cache/";
    }
    // The cache directory itself may be missing; only ours gets the strict mode.
    if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return {};
    const std::string directory = cache + "zqc";
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat status {};
    // A link or a file in its place is not a directory of ours.
    if (::lstat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        return {};
    }
    if ((status.st_mode & 07777) != 0700 && ::chmod(directory.c_str(), 0700) != 0) return {};
    return directory + "/";
}

bool RestrictToOwner(const std::string& path) { return ::chmod(path.c_str(), 0600) == 0; }

std::string AbsoluteDirectoryPath(const std::string& path) { return WithSeparator(AbsolutePath(path)); }

bool IsDirectoryWithSeparator(const std::string& directory) {
    struct stat info {};
    return !directory.empty() && directory.back() == '/' && ::stat(directory.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

bool CopyFileReplacing(const std::string& source, const std::string& target) {
    if (target.empty()) return false;
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!in.Valid()) return false;
    struct stat info {};
    if (::fstat(in.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;

    std::string directory;
    std::string name;
    SplitPath(target, directory, name);
    std::string temporary;
    FileDescriptor out = CreateTemporaryBeside(directory, name, temporary);
    if (!out.Valid()) return false;

    bool ok = true;
    std::vector<char> buffer(65536);
    while (ok) {
        const ssize_t got = ::read(in.Get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else if (got == 0) {
            break;
        } else {
            ok = WriteAll(out.Get(), std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        }
    }
    ok = out.Close() && ok;
    if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

std::unique_ptr<ReplacementFile> ReplacementFile::Create(const std::string& target) {
    std::string directory;
    std::string name;
    SplitPath(target, directory, name);
    if (name.empty()) return nullptr;
    std::string temporary;
    FileDescriptor file = CreateTemporaryBeside(directory, name, temporary);
    if (!file.Valid()) return nullptr;
    TrackTemporaryFile(temporary);
    return std::unique_ptr<ReplacementFile>(new ReplacementFile(file.Release(), target, temporary));
}

ReplacementFile::~ReplacementFile() {
    if (open_) ::close(static_cast<int>(handle_));
    if (!temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        ForgetTemporaryFile(temporaryPath_);
    }
}

bool ReplacementFile::Write(std::string_view bytes) {
    if (!open_ || failed_) return false;
    failed_ = !WriteAll(static_cast<int>(handle_), bytes);
    return !failed_;
}

bool ReplacementFile::Close() {
    if (open_) {
        open_ = false;
        if (::close(static_cast<int>(handle_)) != 0) failed_ = true;
    }
    return !failed_;
}

bool ReplacementFile::Commit() {
    if (temporaryPath_.empty()) return false;  // committed or failed already
    const bool ok = Close() && ::rename(temporaryPath_.c_str(), target_.c_str()) == 0;
    if (!ok) ::unlink(temporaryPath_.c_str());
    ForgetTemporaryFile(temporaryPath_);
    temporaryPath_.clear();
    return ok;
}

namespace {

// The regular file open on fd as an InputFile; null (fd closed) otherwise.
std::unique_ptr<InputFile> RegularInput(int fd, InputFile* (*make)(int, const struct stat&)) {
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<InputFile>(make(fd, info));
}

}  // namespace

std::unique_ptr<InputFile> InputFile::Open(const std::string& path, bool followLinks) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
    return RegularInput(fd, [](int handle, const struct stat& info) {
        return new InputFile(handle, static_cast<std::uint64_t>(info.st_size),
                             {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)});
    });
}

std::unique_ptr<PrivateDirectory> PrivateDirectory::Open() { return OpenAt(PrivateWorkDirectory()); }

std::unique_ptr<PrivateDirectory> PrivateDirectory::OpenAt(const std::string& given) {
    if (given.empty()) return nullptr;
    std::string path = given;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Opened once; what the path names later does not matter.
    FileDescriptor directory(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory.Valid()) return nullptr;
    struct stat info {};
    if (::fstat(directory.Get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return nullptr;
    if ((info.st_mode & 07777) != 0700 && ::fchmod(directory.Get(), 0700) != 0) return nullptr;
    return std::unique_ptr<PrivateDirectory>(new PrivateDirectory(directory.Release(), WithSeparator(path)));
}

PrivateDirectory::~PrivateDirectory() { ::close(static_cast<int>(handle_)); }

bool PrivateDirectory::WriteCopy(const std::string& name, InputFile& from) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return false;
    const int directory = static_cast<int>(handle_);
    // A new file, never one that another user prepared: what was there goes first.
    if (::unlinkat(directory, name.c_str(), 0) != 0 && errno != ENOENT) return false;
    FileDescriptor out(::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.Valid()) return false;
    bool ok = CopyRest(from, [&out](std::string_view piece) { return WriteAll(out.Get(), piece); });
    ok = out.Close() && ok;
    if (!ok) ::unlinkat(directory, name.c_str(), 0);
    return ok;
}

std::unique_ptr<InputFile> PrivateDirectory::OpenFile(const std::string& name) {
    const int fd = ::openat(static_cast<int>(handle_), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    return RegularInput(fd, [](int handle, const struct stat& info) {
        return new InputFile(handle, static_cast<std::uint64_t>(info.st_size),
                             {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)});
    });
}

bool PrivateDirectory::Remove(const std::string& name) {
    return ::unlinkat(static_cast<int>(handle_), name.c_str(), 0) == 0 || errno == ENOENT;
}

InputFile::~InputFile() { ::close(static_cast<int>(handle_)); }

std::ptrdiff_t InputFile::Read(char* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(handle_), buffer, capacity);
        if (got >= 0 || errno != EINTR) return got < 0 ? -1 : got;
    }
}

}  // namespace zqc::platform
