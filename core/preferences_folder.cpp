#include "core/preferences_folder.h"

namespace zqc {

std::string PreferencesDirectory(const std::string& current, bool currentTakesTheFile,
                                 const std::function<std::string()>& userFolder) {
    if (currentTakesTheFile) return current;
    // An installed program starts in its own folder, which a standard user
    // may not write: the settings would be lost at every save.
    std::string folder = userFolder();
    return folder.empty() ? current : folder;
}

}  // namespace zqc
