#include "platform/settings_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zqc::platform {

bool CanKeepFileIn(const std::string& directory, const std::string& name) {
    // The effective ids decide, as they do for the write itself.
    if (::faccessat(AT_FDCWD, (directory + name).c_str(), W_OK, AT_EACCESS) == 0) return true;
    const std::string folder = directory.empty() ? "." : directory;
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// The desktop programs here keep their settings where they are started.
std::string UserSettingsFolder(const std::string& /*folderName*/) { return {}; }

}  // namespace zqc::platform
