#pragma once
// Reading a file: whole, or piece by piece from a handle that names the file
// it is open on.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zqc::platform {

/// Reads the whole file at path into content; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content);

/// Which file a handle is open on, whatever path led to it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

/// A regular file opened for reading from its first byte, so that a large file
/// can be read piece by piece; closed when destroyed.
class InputFile {
public:
    /// Opens the regular file at path; null when it is missing, is not a
    /// regular file or cannot be opened for reading. Without followLinks, a
    /// path whose last part is a symbolic link is refused (POSIX).
    static std::unique_ptr<InputFile> Open(const std::string& path, bool followLinks = true);

    /// The file this one is open on.
    FileIdentity Identity() const { return identity_; }

    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    /// The size of the file in bytes when it was opened.
    std::uint64_t Size() const { return size_; }

    /// Reads up to capacity bytes into buffer: the count read, 0 at the end of
    /// the file, -1 on a read failure.
    std::ptrdiff_t Read(char* buffer, std::size_t capacity);

private:
    friend class PrivateDirectory;
    InputFile(std::intptr_t handle, std::uint64_t size, FileIdentity identity)
        : handle_(handle), size_(size), identity_(identity) {}
    std::intptr_t handle_;
    std::uint64_t size_;
    FileIdentity identity_;
};

}  // namespace zqc::platform
