#pragma once
// The start-up sequence of the desktop program, on a toolkit that is already
// running (the program's wxApp, or the GUI test main).

#include <optional>
#include <string>

namespace zqc {

class MainWindow;
class PasswordStore;
struct Session;

struct StartUpOptions {
    std::optional<std::string> server;        ///< --server as typed (UTF-8); nothing when not given
    PasswordStore* passwordStore = nullptr;   ///< where a kept password is looked for; the default store when null
};

/// Fixes the server, decodes the pictures, starts the network, creates the
/// fonts, reads zqc.prefs of the current directory into session, resolves the
/// language, opens the main window, fills the category list, creates the
/// hidden busy indicator, loads the list, fills the contributor combo and
/// selects the top contribution. A bad server setting is told in a message box
/// and localhost is used. session must outlive the window. Returns the main
/// window, shown; the toolkit owns it and it is gone after CloseMainWindow.
MainWindow& StartUp(Session& session, const StartUpOptions& options = {});

}  // namespace zqc
