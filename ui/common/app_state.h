#pragma once
// What the main window's toolbar and selection stand on. One instance per
// run, touched on the GUI thread only.

#include <string>

namespace zqc {

struct AppState {
    bool busy = false;              ///< a job runs and the toolbar is disabled; changed by SetBusy only
    int selectedIndex = 0;          ///< index in Contributions of the last selected contribution
    std::string selectedExtension;  ///< upper-cased extension of that contribution's file
};

}  // namespace zqc
