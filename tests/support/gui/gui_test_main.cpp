// main() of every GUI test executable: starts wxWidgets on the display that
// scripts/run-gui-test.sh provides, turns the toolkit's assertions into test
// failures instead of dialogs, then runs the tests.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>
#include <string>

namespace {

class GuiTestApp final : public wxApp {
public:
    bool OnInit() override { return true; }
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wxWidgets assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (std::getenv("DISPLAY") == nullptr || std::string(std::getenv("DISPLAY")).empty()) {
        std::fprintf(stderr, "no DISPLAY: run GUI tests through scripts/run-gui-test.sh\n");
        return 1;
    }
    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "wxWidgets did not start\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    wxLog::EnableLogging(false);
    // An active loop, as a running program has: wxMSW dispatches the posted
    // messages of real input (the simulator's clicks and keys) only then.
    wxGUIEventLoop loop;
    int result = 0;
    {
        wxEventLoopActivator active(&loop);
        result = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
