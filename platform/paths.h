#pragma once
// Absolute paths, and the current and home directories, each ending with its
// separator.

#include <string>

namespace zqc::platform {

/// The absolute form of path (relative to the current directory), not resolved
/// through links; path itself when the current directory cannot be read.
std::string AbsolutePath(const std::string& path);

/// The current directory ending with a path separator; empty when unknown.
std::string CurrentDirectoryWithSeparator();

/// The user's home (profile) directory ending with a path separator; empty when unknown.
std::string HomeDirectoryWithSeparator();

/// The absolute form of the directory path, ending with a path separator
/// (the current directory for an empty path).
std::string AbsoluteDirectoryPath(const std::string& path);

/// True when directory ends with a path separator of this system and names an
/// existing directory, so that directory + name lies inside it.
bool IsDirectoryWithSeparator(const std::string& directory);

}  // namespace zqc::platform
