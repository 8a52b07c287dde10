#pragma once
// Crash-safe replacement of a whole file's content.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace zqc::platform {

/// Makes the file at path hold exactly content: writes a temporary file in the
/// same directory, flushes it to disk and renames it over path, keeping the old
/// file's permissions. Returns false, leaving any old file exactly as it was,
/// when a step fails.
bool ReplaceFileContent(const std::string& path, std::string_view content);

/// ReplaceFileContent, except where the file exists and may be written but no
/// temporary file may be made beside it (a directory the user may not write
/// in): then the file is rewritten in place (cut, written, flushed), which a
/// crash or a full disk midway can leave short. False when neither could be done.
bool ReplaceOrRewriteFileContent(const std::string& path, std::string_view content);

/// Reads the whole file at path into content; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content);

/// The absolute form of path (relative to the current directory), not resolved
/// through links; path itself when the current directory cannot be read.
std::string AbsolutePath(const std::string& path);

/// The current directory ending with a path separator; empty when unknown.
std::string CurrentDirectoryWithSeparator();

/// The user's home (profile) directory ending with a path separator; empty when unknown.
std::string HomeDirectoryWithSeparator();

/// A directory only the user can reach, for working copies that must not be
/// seen by others, ending with a separator: on POSIX $XDG_CACHE_HOME/zqc/
/// (default $HOME/.cache/zqc/), created when missing and set to mode 0700
/// whether it was there or not; on Windows the profile directory. Empty when it
/// cannot be had (then no copy is made).
std::string PrivateWorkDirectory();

/// Makes the file at path readable and writable by its owner only (0600 on
/// POSIX; on Windows files in the profile directory already are). False when
/// that could not be done.
bool RestrictToOwner(const std::string& path);

/// The absolute form of the directory path, ending with a path separator
/// (the current directory for an empty path).
std::string AbsoluteDirectoryPath(const std::string& path);

/// True when directory ends with a path separator of this system and names an
/// existing directory, so that directory + name lies inside it.
bool IsDirectoryWithSeparator(const std::string& directory);

/// Makes target a copy of the regular file at source, replacing a file of that
/// name. The copy is written beside target under another name and then renamed,
/// so a failure (false) leaves any old target as it was and no partial copy.
/// Not flushed to disk: meant for working copies.
bool CopyFileReplacing(const std::string& source, const std::string& target);

/// Deletes the file at path. True when no file is left there (also when there
/// was none), false when it stays.
bool RemoveFile(const std::string& path);

/// A file written piece by piece under a hidden temporary name beside its
/// target, which it replaces only on Commit: a failure on the way leaves any
/// old target as it was and no partial file. Not flushed to disk (what it
/// holds can be fetched again). The temporary is removed when the object goes
/// uncommitted.
class ReplacementFile {
public:
    /// Creates the empty temporary file in target's directory; null when it
    /// cannot be made there.
    static std::unique_ptr<ReplacementFile> Create(const std::string& target);

    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    /// Appends bytes to the temporary file; false when they could not all be
    /// written (or the file is already closed).
    bool Write(std::string_view bytes);

    /// Closes the temporary file, keeping it, so that it can be read back;
    /// false when a write failed or the close reported a delayed error.
    bool Close();

    /// Closes the temporary file and renames it over the target (a link of
    /// that name is replaced, not followed). False, with the temporary
    /// removed and the old target untouched, when a step fails; a second
    /// call is false.
    bool Commit();

    /// Where the temporary file is; empty once Commit has run.
    const std::string& TemporaryPath() const { return temporaryPath_; }

private:
    ReplacementFile(std::intptr_t handle, std::string target, std::string temporaryPath)
        : handle_(handle), target_(std::move(target)), temporaryPath_(std::move(temporaryPath)) {}
    std::intptr_t handle_;
    bool open_ = true;
    bool failed_ = false;
    std::string target_;
    std::string temporaryPath_;
};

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

/// The private work directory (PrivateWorkDirectory) opened once: on POSIX
/// its last part may be no link, it must be the user's and is set to 0700,
/// and every file in it is made, opened and removed through that handle, so
/// that a directory swapped in at its path afterwards is never used.
class PrivateDirectory {
public:
    /// Null when the directory cannot be had.
    static std::unique_ptr<PrivateDirectory> Open();
    /// The directory at path (with or without its final separator), with the
    /// same checks; null when it fails them.
    static std::unique_ptr<PrivateDirectory> OpenAt(const std::string& path);
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;
    ~PrivateDirectory();

    /// Its path, ending with a separator.
    const std::string& Path() const { return path_; }

    /// Makes name (one path element) a copy of what from holds from where it
    /// stands to its end, readable and writable by the user only from its
    /// creation on; an older file or link of that name is replaced. False,
    /// with no file of that name left, when a step fails.
    bool WriteCopy(const std::string& name, InputFile& from);
    /// Opens the regular file name of this directory (never through a link).
    std::unique_ptr<InputFile> OpenFile(const std::string& name);
    /// Removes name; true when nothing of that name is left.
    bool Remove(const std::string& name);

private:
    PrivateDirectory(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    std::intptr_t handle_;
    std::string path_;
};

}  // namespace zqc::platform
