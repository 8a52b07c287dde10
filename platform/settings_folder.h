#pragma once
// Where the program's settings can be kept: whether a directory takes the
// settings file, and the user's own settings folder for when it does not.

#include <string>

namespace zqc::platform {

/// True when the user may keep the file name in directory (empty for the
/// current one, or ending with a separator): a new file can be created in
/// directory, or the file exists and opens for writing. A read-only file in a
/// directory open to the user counts: it was made so on purpose. Leaves the
/// directory as it was.
bool CanKeepFileIn(const std::string& directory, const std::string& name);

/// The user's own folder for the settings of the program, named folderName,
/// ending with a separator and created when missing: on Windows
/// "%APPDATA%\folderName\" (the roaming application data). Empty where the
/// system has no such place (POSIX: the settings stay in the current
/// directory) or when it cannot be had.
std::string UserSettingsFolder(const std::string& folderName);

}  // namespace zqc::platform
