#pragma once
// The temporary files that this process has made and not yet renamed or
// removed, so that they go when the program ends while one is being written
// (a download on a worker thread that the program does not wait for).

#include <string>

namespace zqc::platform {

/// Notes path as a live temporary file of this process.
void TrackTemporaryFile(const std::string& path);

/// Forgets path (it was renamed into place or removed).
void ForgetTemporaryFile(const std::string& path);

/// Removes every live temporary file and forgets them. Runs by itself when the
/// process ends normally (main returns or exit is called); a file still open
/// on another thread goes too (on Windows once its handle closes, which the
/// end of the process does).
void RemoveLiveTemporaryFiles();

}  // namespace zqc::platform
