#pragma once
// The program's own state: its version and what the toolbar and the selection
// stand on. One instance per run, touched on the GUI thread only.

#include <string>
#include <string_view>

namespace zqc {

/// Shown in the main window's title.
inline constexpr std::string_view ProgramVersion = "1.22";

struct AppState {
    bool busy = false;              ///< a job runs and the toolbar is disabled; changed by SetBusy only
    int selectedIndex = 0;          ///< index in Contributions of the last selected contribution
    std::string selectedExtension;  ///< upper-cased extension of that contribution's file
};

}  // namespace zqc
