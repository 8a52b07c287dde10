// zqc entry: reads the command line before the toolkit starts (so --help and
// --version need no display), then runs the start-up and wx's event loop.

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "ui/app/command_line.h"
#include "ui/app/parent_console.h"
#include "ui/app/start_up.h"
#include "ui/app/toolkit.h"
#include "ui/common/session.h"
#include "ui/common/ui_services.h"

namespace {

class ZqcApp final : public wxApp {
public:
    explicit ZqcApp(zqc::StartUpOptions options) : options_(std::move(options)) {}

    bool OnInit() override {
        // wxApp::OnInit is not called: it would read the command line again.
        zqc::InstallUiServices(zqc::MakeDesktopUiServices());
        zqc::StartUp(session_, options_);
        return true;
    }

    int OnRun() override {
        // The loop ends once the main window, and with it every window it owns,
        // is gone. The process ends at once: a fetch or upload still running is
        // abandoned where it stands rather than joined or torn down under it.
        wxApp::OnRun();
        std::fflush(nullptr);
        std::_Exit(zqc::ExitOk);
    }

private:
    zqc::StartUpOptions options_;
    zqc::Session session_;
};

}  // namespace

int main(int argc, char** argv) {
    zqc::AttachParentConsole();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const zqc::CommandLine commandLine = zqc::ParseCommandLine(args);
    if (const auto status = zqc::RunWithoutWindows(commandLine, std::cout, std::cerr)) {
        return *status;
    }
    zqc::StartUpOptions options;
    options.server = commandLine.server;
    wxApp::SetInstance(new ZqcApp(std::move(options)));

    zqc::StartFontLoading();
    bool started = false;
    {
        // What the toolkit logs when it cannot start would go to a message
        // box, which needs the display that is missing.
        const wxLogNull quiet;
        started = wxEntryStart(argc, argv);
    }
    if (!started) {
        // No display (none named, or one that cannot be opened): one line
        // rather than the toolkit's assertions and a trap.
        std::cerr << "zqc: cannot open the display\n";
        return 1;
    }
    // OnRun ends the process itself once the main window is gone.
    if (wxTheApp->CallOnInit()) wxTheApp->OnRun();
    wxEntryCleanup();
    return 1;
}
