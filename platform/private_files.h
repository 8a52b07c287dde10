#pragma once
// The private work directory, where working copies that others must not see
// are made, and files kept for the user alone.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/input_file.h"

namespace zqc::platform {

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
