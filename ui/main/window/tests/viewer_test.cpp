// The code viewer that ButtonView opens: its place and gadgets, the page it
// asks the server for, links, closing and the geometry it leaves behind.

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/webview.h>

#include <fstream>
#include <iterator>

#include "core/language.h"
#include "tests/support/gui/gui_test.h"
#include "tests/support/loopback_server.h"
#include "ui/common/wx_text.h"
#include "ui/main/window/tests/main_window_fixture.h"
#include "ui/viewer/window/viewer_window.h"

namespace zqc::test {
namespace {

// Opens the code viewer from the main window against a local HTTP server and checks the window,
// the request it sends and the geometry it stores. Page wraps HTML in a complete HTTP answer,
// which each test hands to a LoopbackServer. OpenOn then points the session at that server's port,
// opens the main window and selects the prepared record; View presses the button and waits for the
// viewer. Place and size travel through session.preferences: View expects the viewer where they
// say, and closing the viewer puts its last geometry back there.
std::string Page(const std::string& html) {
    // Content-Length is taken from html itself, so it fits whatever page a test passes in.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=windows-1252\r\nContent-Length: " +
           std::to_string(html.size()) + "\r\nConnection: close\r\n\r\n" + html;
}

class ViewerTest : public MainWindowTest {
protected:
    // Runs before each test, so a test that wants another viewer geometry overwrites these values
    // before it calls View.
    void SetUp() override {
        MainWindowTest::SetUp();
        FillRecords(3);
        // The viewer's title is built from file and sdescription, while the address carries
        // hostfile; the names differ so that a mix-up would show.
        Record().file = "Demo.zq";
        Record().sdescription = "Une d\xE9mo";
        // The space makes the encoding visible: the request must carry it as %20.
        Record().hostfile = "C1300000002.000 copy.zq";
        session.preferences.ViewCodeX = 0;
        session.preferences.ViewCodeY = 0;
        session.preferences.ViewCodeWidth = 500;
        session.preferences.ViewCodeHeight = 500;
        // The main window stands aside so that the viewer's place is its own.
        session.preferences.MainX = 600;
        session.preferences.MainY = 300;
    }

    // Row 0 of the list shows records[2], not records[0], so this is the record that OpenOn
    // selects.
    RecordText& Record() { return records[2]; }

    void OpenOn(const LoopbackServer& server) {
        // The port is known only once the server exists, so each test creates its server before it
        // calls this.
        session.server.port = server.Port();
        Open(LanguageEnglish);
        FillLists();
        ClickRow(0);
    }

    // Presses ButtonView and waits for the viewer to stand at its place.
    ViewerWindow& View() {
        Click(ButtonView);
        ViewerWindow* viewer = window->viewer();
        EXPECT_NE(viewer, nullptr);
        // The expected geometry is read from the preferences at each call, so the same wait serves
        // a first opening, a remembered place and a reopening after a close.
        const wxPoint place(session.preferences.ViewCodeX, session.preferences.ViewCodeY);
        const wxSize size(session.preferences.ViewCodeWidth, session.preferences.ViewCodeHeight);
        // The window manager frames the window in steps: wait for the frame
        // to stand at the remembered place with the remembered size, so that
        // no late step of the framing undoes what a test does next.
        WaitUntil([&] {
            // While the client area's corner still equals the outer corner, the title bar and
            // borders are not there yet; only when the two differ is the frame in place.
            return viewer->IsShownOnScreen() && viewer->GetPosition() == place &&
                   viewer->ClientToScreen(wxPoint(0, 0)) != place && viewer->GetClientSize() == size;
        });
        PumpEvents();
        return *viewer;
    }

    // For a child window GetRect is relative to the parent's client area, so the expected numbers
    // do not depend on where the viewer stands.
    static wxRect InnerRect(const wxWindow& gadget) { return gadget.GetRect(); }

    // Waits until the web view shows a page holding marker.
    bool WaitForPage(ViewerWindow& viewer, const char* marker) {
        // The marker is looked for in the page's source, so it must be spelled as the server sent
        // it, quotes included. Gives false if the page has not come within 15 seconds.
        return WaitUntil(
            [&] { return !viewer.web().IsBusy() && viewer.web().GetPageSource().Contains(marker); },
            std::chrono::seconds(15));
    }
};

TEST_F(ViewerTest, FirstOpeningAtItsDefaultPlaceAndSize) {
    LoopbackServer server(CannedAnswer(Page("<html><body>code</body></html>")));
    OpenOn(server);
    ViewerWindow& viewer = View();

    EXPECT_EQ(viewer.GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(viewer.GetClientSize(), wxSize(500, 500));
    EXPECT_EQ(FromWx(viewer.GetTitle()), "View code");
    EXPECT_EQ(viewer.GetParent(), window);
    const long style = viewer.GetWindowStyleFlag();
    // The viewer can be resized and closed, but offers neither a minimise nor a maximise box.
    EXPECT_FALSE(style & wxMINIMIZE_BOX);
    EXPECT_FALSE(style & wxMAXIMIZE_BOX);
    EXPECT_TRUE(style & wxRESIZE_BORDER);
    EXPECT_TRUE(style & wxCLOSE_BOX);
    EXPECT_EQ(viewer.GetBackgroundColour(), *wxWHITE);

    EXPECT_EQ(FromWx(viewer.title().GetLabel()), "Demo.zq - Une d\xE9mo");
    EXPECT_EQ(viewer.title().GetBackgroundColour(), *wxWHITE);
    // The gadgets follow the inner size of 500 by 500: the title is 500 - 23 = 477 wide, the web
    // view 500 - 10 = 490 by 500 - 100 = 400, and the button starts at 500 - 100 = 400 and 500 -
    // 30 = 470.
    EXPECT_EQ(InnerRect(viewer.title()), wxRect(5, 15, 477, 22));
    EXPECT_EQ(InnerRect(viewer.web()), wxRect(5, 40, 490, 400));
    EXPECT_EQ(InnerRect(viewer.closeButton()), wxRect(400, 470, 80, 22));
    EXPECT_EQ(FromWx(viewer.closeButton().GetLabel()), "Close");

    // The page is asked for with the stored name encoded after "&file=".
    // The web view asks for the page while the toolkit's events are handled.
    std::string request;
    // Each try waits for the server only 1 ms and then returns to WaitUntil; one long wait here
    // would hold up the events that the web view needs to send its request.
    WaitUntil([&] { return !(request = server.FirstRequest(std::chrono::milliseconds(1))).empty(); },
              std::chrono::seconds(15));
    // Cuts out the request line. If no request came, the text is empty and the comparison fails
    // without an exception.
    EXPECT_EQ(request.substr(0, request.find("\r\n")),
              "GET /zqc/zqcview.php?&file=C1300000002.000%20copy.zq HTTP/1.1");
    // The line ends on both sides make the whole header line count, so a longer port number that
    // merely begins with the same digits does not match.
    EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"), std::string::npos);
    EXPECT_EQ(viewer.PageAddress(), "http://127.0.0.1:" + std::to_string(server.Port()) +
                                        "/zqc/zqcview.php?&file=C1300000002.000%20copy.zq");
}

TEST_F(ViewerTest, RememberedSizeLaysTheGadgetsOut) {
    // All four values differ from those of SetUp, so a viewer that ignored the preferences would
    // fail here.
    session.preferences.ViewCodeX = 40;
    session.preferences.ViewCodeY = 30;
    session.preferences.ViewCodeWidth = 800;
    session.preferences.ViewCodeHeight = 600;
    LoopbackServer server(CannedAnswer(Page("<html></html>")));
    OpenOn(server);
    ViewerWindow& viewer = View();
    EXPECT_EQ(viewer.GetPosition(), wxPoint(40, 30));
    EXPECT_EQ(viewer.GetClientSize(), wxSize(800, 600));
    // The same margins as at 500 by 500: 800 - 23 = 777, 800 - 10 = 790 by 600 - 100 = 500, and
    // the button at 800 - 100 = 700 and 600 - 30 = 570.
    EXPECT_EQ(InnerRect(viewer.title()), wxRect(5, 15, 777, 22));
    EXPECT_EQ(InnerRect(viewer.web()), wxRect(5, 40, 790, 500));
    EXPECT_EQ(InnerRect(viewer.closeButton()), wxRect(700, 570, 80, 22));
}

TEST_F(ViewerTest, StaysOnItsContributionAndKeepsTheToolbarOff) {
    LoopbackServer server(CannedAnswer(Page("<html></html>")));
    OpenOn(server);
    ViewerWindow& viewer = View();
    EXPECT_TRUE(session.state.busy);
    ClickRow(1);
    // rfind with position 0 tests that the text starts with "Short 1": the main window's details
    // follow the click while the viewer keeps its own record.
    EXPECT_EQ(DetailsTitleText().rfind("Short 1", 0), 0u);
    EXPECT_EQ(FromWx(viewer.title().GetLabel()), "Demo.zq - Une d\xE9mo");
    for (const MainGadget button : {ButtonView, ButtonCopy, ButtonDownload, ButtonNew}) {
        EXPECT_FALSE(Enabled(button)) << button;
    }
}

TEST_F(ViewerTest, ClosingRemembersTheGeometryUntilTheMainWindowWritesIt) {
    LoopbackServer server(CannedAnswer(Page("<html></html>")));
    OpenOn(server);
    ViewerWindow& viewer = View();
    viewer.SetPosition(wxPoint(120, 90));
    viewer.SetClientSize(wxSize(640, 480));
    // The web view's rectangle is part of the wait because it shows that the new size has reached
    // the layout: 640 - 10 = 630 and 480 - 100 = 380.
    EXPECT_TRUE(WaitUntil([&] {
        return viewer.GetPosition() == wxPoint(120, 90) && viewer.GetClientSize() == wxSize(640, 480) &&
               InnerRect(viewer.web()) == wxRect(5, 40, 630, 380);
    }));
    PumpEvents();

    wxCommandEvent press(wxEVT_BUTTON, ButtonClose);
    // The press closes the viewer, so the reference viewer must not be used after this line.
    Send(viewer.closeButton(), press);
    EXPECT_EQ(window->viewer(), nullptr);
    EXPECT_FALSE(session.state.busy);
    EXPECT_TRUE(Enabled(ButtonView));
    EXPECT_EQ(session.preferences.ViewCodeX, 120);
    EXPECT_EQ(session.preferences.ViewCodeY, 90);
    EXPECT_EQ(session.preferences.ViewCodeWidth, 640);
    EXPECT_EQ(session.preferences.ViewCodeHeight, 480);
    // Nothing is written before the main window closes.
    EXPECT_FALSE(std::filesystem::exists(session.preferences.FilePath));

    // It opens again where it was left.
    ViewerWindow& again = View();
    EXPECT_EQ(again.GetPosition(), wxPoint(120, 90));
    EXPECT_EQ(again.GetClientSize(), wxSize(640, 480));
    // This time the window is closed directly, without its button; the geometry must survive that
    // way too.
    again.Close();
    PumpEvents();

    CloseWindow();
    // Binary mode keeps the \r\n line ends that the search below relies on.
    std::ifstream in(session.preferences.FilePath, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Each entry includes its line end, so a stored 1200 would not pass for 120.
    for (const char* line : {"PreferenceViewCodeX = 120\r\n", "PreferenceViewCodeY = 90\r\n",
                             "PreferenceViewCodeWidth = 640\r\n", "PreferenceViewCodeHeight = 480\r\n"}) {
        EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;
    }
}

TEST_F(ViewerTest, LinksInThePageGoToTheBrowserOrNowhere) {
    LoopbackServer server(CannedAnswer(Page("<html><body>"
                                            "<a id='web' href='http://zorqa.example/doc?x=1'>doc</a>"
                                            "<a id='file' href='file:///etc/passwd'>file</a>"
                                            "</body></html>")));
    OpenOn(server);
    ViewerWindow& viewer = View();
    ASSERT_TRUE(WaitForPage(viewer, "id='web'"));
    // The page's own address, kept to show that neither click leads the viewer away from it.
    const wxString page = viewer.web().GetCurrentURL();

    // The file link is clicked first, so that by the time the web address arrives its click has
    // had its turn; the list must then hold the web address alone.
    viewer.web().RunScript("document.getElementById('file').click();");
    viewer.web().RunScript("document.getElementById('web').click();");
    EXPECT_TRUE(WaitUntil([&] { return !fakeUi->openedAddresses.empty(); }, std::chrono::seconds(10)));
    PumpEvents();
    EXPECT_EQ(fakeUi->openedAddresses, std::vector<std::string>{"http://zorqa.example/doc?x=1"});
    EXPECT_EQ(viewer.web().GetCurrentURL(), page);

    // A reload of the page itself stays in the viewer.
    viewer.web().Reload();
    ASSERT_TRUE(WaitForPage(viewer, "id='web'"));
    EXPECT_EQ(viewer.web().GetCurrentURL(), page);
    // Still one address: the reload was not handed to the browser.
    EXPECT_EQ(fakeUi->openedAddresses.size(), 1u);
}

TEST_F(ViewerTest, AReloadWhileOpenLetsANewViewerReplaceIt) {
    LoopbackServer server(CannedAnswer(Page("<html></html>")));
    OpenOn(server);
    ViewerWindow& first = View();
    first.SetPosition(wxPoint(50, 60));
    // The move must have arrived before the second viewer is opened, since that one is expected to
    // take over this place.
    WaitUntil([&] { return first.GetPosition() == wxPoint(50, 60); });
    // A reload (here its end, SetBusy(false)) releases the busy state.
    window->SetBusy(false);
    ClickRow(0);
    ViewerWindow& second = View();
    EXPECT_NE(&first, &second);
    // The first viewer was never closed by the test, yet its place is carried over when the second
    // replaces it.
    EXPECT_EQ(second.GetPosition(), wxPoint(50, 60));
    PumpEvents();
    int viewers = 0;
    for (wxWindow* child : window->GetChildren()) {
        // A window on its way out may still be among the children, so those being deleted are not
        // counted.
        if (dynamic_cast<ViewerWindow*>(child) != nullptr && !child->IsBeingDeleted()) ++viewers;
    }
    EXPECT_EQ(viewers, 1);
}

}  // namespace
}  // namespace zqc::test
