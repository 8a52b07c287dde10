#pragma once
// Crash-safe replacement of a whole file's content.

#include <string>
#include <string_view>

namespace zqc::platform {

/// Makes the file at path hold exactly content: writes a temporary file in the
/// same directory, flushes it to disk and renames it over path, keeping the old
/// file's permissions. Returns false, leaving any old file exactly as it was,
/// when a step fails.
bool ReplaceFileContent(const std::string& path, std::string_view content);

/// Reads the whole file at path into content; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content);

/// The absolute form of path (relative to the current directory), not resolved
/// through links; path itself when the current directory cannot be read.
std::string AbsolutePath(const std::string& path);

/// The current directory ending with a path separator; empty when unknown.
std::string CurrentDirectoryWithSeparator();

/// The user's home (profile) directory ending with a path separator; empty when unknown.
std::string HomeDirectoryWithSeparator();

}  // namespace zqc::platform
