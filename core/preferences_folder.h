#pragma once
// Which directory holds the preferences file.

#include <functional>
#include <string>

namespace zqc {

/// The name of the preferences file.
inline constexpr char PreferencesFileName[] = "zqc.prefs";

/// The name of the user's own settings folder, where the system has one.
inline constexpr char UserSettingsFolderName[] = "Zorqa Contribution";

/// The directory for the preferences file: current (the current directory,
/// ending with a separator) when the file can be written there; otherwise the
/// folder userFolder gives (asked only then, since it makes the folder), when
/// it gives one; otherwise current all the same, where a save reports its
/// failure.
std::string PreferencesDirectory(const std::string& current, bool currentTakesTheFile,
                                 const std::function<std::string()>& userFolder);

}  // namespace zqc
