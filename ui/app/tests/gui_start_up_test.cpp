/*
 * Runs the program's start-up for real: StartUp builds a main window that loads its list over HTTP
 * from a loopback server giving scripted answers. The StartUpTest fixture makes a fresh Session,
 * hands it to StartUp and keeps a weak reference to the window; Settle then pumps events until the
 * first layout is done. Tests read the result from the gadgets, from the shared session, from the
 * messages recorded by the fake message boxes and, in places, from the screen or the preferences
 * file. A window must be gone before its session is reset or replaced, so a test that starts more
 * than once closes in between.
 */
#include "ui/app/start_up.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/iconbndl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/password_store.h"
#include "platform/tests/file_temp_dir.h"
#include "server/tests/server_process.h"
#include "tests/support/gui/fake_ui_services.h"
#include "tests/support/gui/gui_test.h"
#include "tests/support/gui/screen_pixels.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_environment.h"
#include "ui/app/program_icon.h"
#include "ui/app/toolkit.h"
#include "ui/common/session.h"
#include "ui/common/wx_text.h"
#include "ui/main/window/busy_window.h"
#include "ui/main/window/main_window.h"

namespace zqc {
namespace {

using namespace std::chrono_literals;

using enum MainGadget;

// The buttons expected to be grey after a failed load. ButtonReload is left out on purpose: it has
// to stay enabled, since it is the way to recover.
constexpr MainGadget ActionButtons[] = {ButtonNew,  ButtonView,     ButtonEdit,       ButtonDelete,
                                        ButtonCopy, ButtonDownload, ButtonPreferences};

// Joins the fields with the byte AF and ends the record with A4, so Record({"a", ""}) gives a, AF,
// A4. An empty field keeps its separator, which is what holds the later fields at their positions:
// the 18 fields used below give 17 separators.
std::string Record(const std::vector<std::string>& fields) {
    std::string piece;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) piece += '\xAF';
        piece += fields[i];
    }
    return piece + '\xA4';
}

// One contribution per answer marks which server answered.
std::string OneRecordAnswer(const std::string& description) {
    // There is no Content-Length header, so by the rules of HTTP the body runs until the
    // connection closes. The description is the eleventh field, which the tests read back from
    // column 2 of the list.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" +
           Record({"C1300000000.000.xml", "000", "C1300000000.000.bin", "0", "demo.zq", "1300000000", "Bob", "pw",
                   "4.60", " ", description, "long", "C013", "", "1", "0", "0", ""});
}

// Three contributions out of order; the newest (July 2011) is a zip for
// Linux and Mac with a two-line description.
std::string ThreeRecordAnswer() {
    // The dates go out as 1300000000, 1200000000, 1310000000, so the record expected in row 0
    // arrives last. A list left in the server's order would show "Draw a circle" there instead.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" +
           Record({"C1300000000.000.xml", "000", "C1300000000.000.bin", "0", "demo.zq", "1300000000", "Bob", "pw",
                   "4.60", " ", "Draw a circle", "long", "C013", "2d", "1", "1", "0", ""}) +
           Record({"C1200000000.000.xml", "000", "C1200000000.000.bin", "0", "", "1200000000", "Zo\xE9", "pw",
                   "4.51", " ", "A link", "", "C901", "", "1", "0", "0", "http://example.invalid/"}) +
           Record({"C1310000000.000.xml", "000", "C1310000000.000.bin", "0", "tool.zip", "1310000000", "bob", "pw",
                   "4.60", " ", "Zip tool", "line one\nline two", "C028", "", "0", "1", "1", ""});
}

// No password is ever kept between tests.
class NoPasswordStore final : public PasswordStore {
public:
    std::optional<std::string> Load(const std::string&) override { return std::nullopt; }
    PasswordKept Save(const std::string&, const std::string&) override { return PasswordKept::InMemoryOnly; }
};

template <class Gadget>
Gadget* Find(wxWindow& window, MainGadget gadget) {
    // The search covers the window and its descendants. Null means either that no gadget has the
    // id or that the one found is not a Gadget.
    return dynamic_cast<Gadget*>(wxWindow::FindWindowById(IdOf(gadget), &window));
}

// A fresh current directory with no preferences file, no server variable, the
// locale's language variables cleared, scripted message boxes.
class StartUpTest : public ::testing::Test {
protected:
    // Runs even when a failed ASSERT leaves the test body early, so the window is destroyed while
    // the session, the password store and the fake message boxes still exist.
    void TearDown() override { CloseIfOpen(); }

    void SetLocale(const std::string& locale) { lang_ = std::make_unique<test::ScopedEnvironmentVariable>("LANG", locale); }

    // With std::nullopt no command-line server is given, and StartUp falls back on ZQC_SERVER,
    // then on the preferences file. The assignment to session_ destroys the previous session, so
    // an earlier window has to be closed first.
    MainWindow& Start(std::optional<std::string> server) {
        StartUpOptions options;
        options.server = std::move(server);
        options.passwordStore = &passwords_;
        session_ = std::make_unique<Session>();
        // Set before StartUp, because StartUp itself loads the list. The late answer tested
        // further down takes 2500 ms, which the 5000 ms here leaves room for.
        session_->timeouts = {2000ms, 5000ms};
        MainWindow& window = StartUp(*session_, options);
        window_ = &window;
        return window;
    }

    MainWindow& StartAgainst(std::uint16_t port) { return Start("127.0.0.1:" + std::to_string(port)); }

    // Lets the first size event and the paints run.
    void Settle() {
        // The list's width tells that the first size event was handled: at the default width of
        // 800 it becomes 600. The result is not checked here, so a layout that never comes shows
        // in the test's own expectations after 3 seconds.
        test::PumpEventsUntil([&] { return ContributionList().GetSize().x == session_->preferences.MainWidth - 200; },
                              3000ms);
        test::PumpEvents(300ms);
    }

    wxListCtrl& ContributionList() {
        auto* list = Find<wxListCtrl>(*window_, ListContributions);
        // Throws because the method returns a reference: Google Test's ASSERT macros work only in
        // functions that return void. The exception is reported as a failure of the running test.
        if (list == nullptr) throw std::runtime_error("no ListContributions");
        return *list;
    }

    // Starting from -1 includes row 0 in the search. The result is -1 when no row is selected.
    long SelectedRow() { return ContributionList().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }

    std::string Label(MainGadget id) {
        auto* gadget = wxWindow::FindWindowById(IdOf(id), window_.get());
        // A missing gadget gives a text that no test expects, so the comparison fails with a
        // readable message rather than on a null pointer.
        return gadget == nullptr ? std::string("<missing>") : FromWx(gadget->GetLabel());
    }

    // Looks among the direct children and takes the first BusyWindow, shown or hidden. Null means
    // that the main window has none.
    BusyWindow* Busy() {
        for (wxWindow* child : window_->GetChildren()) {
            if (auto* busy = dynamic_cast<BusyWindow*>(child)) return busy;
        }
        return nullptr;
    }

    // Sends the click event straight to the button, so neither pointer nor focus matters. The
    // handlers run inside ProcessWindowEvent, and the pumping afterwards lets their follow-up
    // events through. A failed ASSERT here ends Press, not the test that called it.
    void Press(MainGadget id) {
        auto* button = wxWindow::FindWindowById(IdOf(id), window_.get());
        ASSERT_NE(button, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, IdOf(id));
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
        test::PumpEvents(300ms);
    }

    // Goes through the close event, as a user's closing does, and so has the preferences written.
    // The window is deleted later from the event loop, so the session is released after the weak
    // reference has turned null.
    void CloseAndWait() {
        ASSERT_TRUE(window_);
        window_->Close();
        EXPECT_TRUE(test::PumpEventsUntil([&] { return !window_; }, 5000ms)) << "the main window stays";
        session_.reset();
    }

    void CloseIfOpen() {
        // Destroy sends no close event, so this way out leaves the preferences file alone. The
        // tests that start several times in one directory depend on that: each start finds the
        // same settings.
        if (window_) window_->Destroy();
        test::PumpEventsUntil([&] { return !window_; }, 5000ms);
        test::PumpEvents(100ms);
        session_.reset();
    }

    // Members are built from top to bottom and destroyed in reverse. directory_ must stay above
    // current_, which takes its path, and locale_ above lang_, so that LANG is put back before the
    // wider locale settings are.
    test::TemporaryDirectory directory_;
    test::ScopedCurrentDirectory current_{directory_.Path()};
    test::ScopedLocaleEnvironment locale_;
    std::unique_ptr<test::ScopedEnvironmentVariable> lang_;
    test::ScopedEnvironmentVariable serverVariable_{"ZQC_SERVER", std::nullopt};
    test::ScopedFakeUi ui_;
    NoPasswordStore passwords_;
    std::unique_ptr<Session> session_;
    // wxWidgets deletes top-level windows itself, so the fixture must not own this one. The
    // reference becomes null on deletion, which is the signal both closing methods wait for.
    wxWeakRef<MainWindow> window_;
};

TEST_F(StartUpTest, FirstStartOpensAtTheDefaultsInTheLocalesLanguage) {
    struct Case {
        const char* locale;
        const char* stayOnTop;
        const char* contributorHeader;
        const char* categoryHeader;
    };
    // French has its own texts, while German falls back to English. The accented letters are
    // single Latin-1 bytes, and the escape \xE9 ends before the g because g is not a hexadecimal
    // digit.
    const Case cases[] = {
        {"fr_CA.UTF-8", "Toujours visible", "Contributeur", "Cat\xE9gorie"},
        {"de_DE.UTF-8", "Stay on top", "Contributor", "Category"},
    };
    test::LoopbackServer server(test::CannedAnswer(ThreeRecordAnswer()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        SetLocale(c.locale);
        MainWindow& window = StartAgainst(server.Port());
        Settle();

        EXPECT_EQ(window.GetPosition(), wxPoint(0, 0));
        EXPECT_EQ(window.GetClientSize(), wxSize(800, 600));
        EXPECT_EQ(FromWx(window.GetTitle()), "Zorqa Contribution (1.22)");
        EXPECT_EQ(Label(LabelStayOnTop), c.stayOnTop);
        auto* stayOnTop = Find<wxCheckBox>(window, CheckStayOnTop);
        ASSERT_NE(stayOnTop, nullptr);
        EXPECT_TRUE(stayOnTop->IsChecked());
        EXPECT_TRUE(window.HasFlag(wxSTAY_ON_TOP));
        wxListItem column;
        // GetColumn fills in just what the mask asks for. Columns count from 0, so 3 and 4 below
        // are the fourth and fifth.
        column.SetMask(wxLIST_MASK_TEXT);
        ASSERT_TRUE(ContributionList().GetColumn(3, column));
        EXPECT_EQ(FromWx(column.GetText()), c.contributorHeader);
        ASSERT_TRUE(ContributionList().GetColumn(4, column));
        EXPECT_EQ(FromWx(column.GetText()), c.categoryHeader);

        // The layout of the first size event.
        const wxRect list = ContributionList().GetRect();
        // In the inner area of 800 by 600 the list ends 5 pixels short of the right edge. Its
        // bottom is at 420, and the details area begins 5 pixels lower, at 425.
        EXPECT_EQ(list.GetLeft() + list.GetWidth(), 795);
        EXPECT_EQ(list.GetTop() + list.GetHeight(), 420);
        auto* details = wxWindow::FindWindowById(IdOf(DetailsArea), &window);
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->GetPosition().y, 425);
        EXPECT_EQ(details->GetSize().x, 600);

        EXPECT_TRUE(ui_->messages.empty());
        // Starting writes nothing: the file comes with the first close.
        EXPECT_FALSE(std::filesystem::exists(directory_.File("zqc.prefs")));
        CloseIfOpen();
    }
}

TEST_F(StartUpTest, SelectsTheTopRowAndShowsItsDetailsBeforeAnyInput) {
    SetLocale("en_GB.UTF-8");
    test::LoopbackServer server(test::CannedAnswer(ThreeRecordAnswer()));
    MainWindow& window = StartAgainst(server.Port());
    Settle();

    ASSERT_EQ(ContributionList().GetItemCount(), 3);
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(FromWx(ContributionList().GetItemText(0, 2)), "Zip tool");
    EXPECT_EQ(session_->selected.sdescription, "Zip tool");
    EXPECT_EQ(session_->selected.date, "1310000000");
    EXPECT_EQ(Label(DetailsTitle), "Zip tool (Linux - Mac)");
    EXPECT_EQ(Label(DetailsText), "line one\nline two");
    // A zip file can be downloaded, not viewed or copied; Bob's record is not ours.
    EXPECT_TRUE(Find<wxWindow>(window, ButtonDownload)->IsEnabled());
    EXPECT_TRUE(Find<wxWindow>(window, ButtonNew)->IsEnabled());
    EXPECT_FALSE(Find<wxWindow>(window, ButtonView)->IsEnabled());
    EXPECT_FALSE(Find<wxWindow>(window, ButtonEdit)->IsEnabled());

    // Compares the complete request, so a changed header, header order or version number fails
    // here. The port is put in at run time because the system chooses it.
    EXPECT_EQ(server.FirstRequest(),
              "POST /zqc/zqcxmllist.php?&version=118 HTTP/1.0\r\n"
              "Content-Type: application/x-www-form-urlencoded; charset=iso-8859-1\r\n"
              "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n\r\n");
    EXPECT_TRUE(ui_->messages.empty());

    // The busy indicator exists from start-up on, hidden.
    BusyWindow* busy = Busy();
    ASSERT_NE(busy, nullptr);
    EXPECT_FALSE(busy->IsShown());
}

TEST_F(StartUpTest, ScrollBarsShowAtAllTimesAndTheWindowCarriesTheProgramsIcon) {
    test::LoopbackServer server(test::CannedAnswer(ThreeRecordAnswer()));
    MainWindow& window = StartAgainst(server.Port());
    EXPECT_TRUE(ScrollBarsAlwaysShown()) << "no overlay scroll bars that hide until the pointer comes near";

    // The icons come once the window is up.
    EXPECT_TRUE(test::PumpEventsUntil([&] { return window.GetIcons().GetIconCount() > 0; }, 3000ms));
    const wxIconBundle icons = window.GetIcons();
    // An ASSERT because the loop uses the same index for both lists: they must be equally long,
    // and in the same order for the sizes to match.
    ASSERT_EQ(icons.GetIconCount(), ProgramIconPngs().size());
    for (std::size_t k = 0; k < icons.GetIconCount(); ++k) {
        const wxIcon icon = icons.GetIconByIndex(k);
        EXPECT_TRUE(icon.IsOk());
        EXPECT_EQ(icon.GetWidth(), ProgramIconPngs()[k].size);
    }
}

// While the window first comes up, no control fades from the unfocused look
// to the focused one; then the desktop's setting holds again.
TEST_F(StartUpTest, AnimationsRestWhileTheWindowComesUp) {
    // A pause left by an earlier start-up of this process ends first.
    ASSERT_TRUE(test::PumpEventsUntil([] { return AnimationsOn(); }, 3000ms)) << "the toolkit's default is on";
    test::LoopbackServer server(test::CannedAnswer(ThreeRecordAnswer()));
    StartAgainst(server.Port());
    // StartUp returns with the animations still off. They come back from the event loop, so
    // nothing changes until the pumping below.
    EXPECT_FALSE(AnimationsOn());
    // The clock starts after StartUp has returned, so the 500 ms are what must remain of the pause
    // at that moment, not its full length.
    const auto returned = std::chrono::steady_clock::now();
    EXPECT_TRUE(test::PumpEventsUntil([] { return AnimationsOn(); }, 3000ms));
    EXPECT_GE(std::chrono::steady_clock::now() - returned, 500ms);
}

TEST(WaitUntilDrawn, ReturnsOnceANewWindowIsOnTheScreen) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "drawn", wxPoint(20, 20), wxSize(200, 100));
    auto* panel = new wxPanel(frame);
    int paints = 0;
    // A paint handler has to create a wxPaintDC even when it draws nothing; on some platforms the
    // area otherwise stays invalid and is painted over and over.
    panel->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        wxPaintDC dc(panel);
        ++paints;
    });
    EXPECT_FALSE(WaitUntilDrawn(*frame, 100ms)) << "a hidden window is never drawn";
    frame->Show();
    EXPECT_TRUE(WaitUntilDrawn(*frame, 10s));
    EXPECT_GE(paints, 1) << "its gadgets were painted as well";
    // Destroy is deferred to the event loop, hence the pumping. The paint handler refers to the
    // local paints, so the frame must be gone before this function returns.
    frame->Destroy();
    test::PumpEvents(100ms);
}

// Notes when the first paint of any window comes.
class FirstPaint final : public wxEventFilter {
public:
    // The filter list keeps this object's address. A copy would not be in the list, yet its
    // destructor would try to remove it, so copying is ruled out.
    FirstPaint() { wxEvtHandler::AddFilter(this); }
    ~FirstPaint() override { wxEvtHandler::RemoveFilter(this); }
    FirstPaint(const FirstPaint&) = delete;
    FirstPaint& operator=(const FirstPaint&) = delete;

    // Sees an event before its handlers do. Event_Skip lets the normal handling go on, and the
    // test of at keeps the first time when more paints follow.
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_PAINT && !at) at = std::chrono::steady_clock::now();
        return Event_Skip;
    }

    std::optional<std::chrono::steady_clock::time_point> at;
};

// The list is asked for while the window is being built. Whether the answer
// is in before the window is drawn or comes long after, the load happens once
// and start-up ends with the list filled; a late answer finds the window
// drawn already.
TEST_F(StartUpTest, TheListIsAskedForOnceWhetherItsAnswerIsEarlyOrLate) {
    SetLocale("en_US.UTF-8");
    // With 0 ms the answer can be in before the window is drawn; with 2500 ms the window has to be
    // drawn first and the load completed afterwards.
    for (const auto pause : {0ms, 2500ms}) {
        SCOPED_TRACE(pause.count());
        test::ConnectionScript script;
        script.answer = {{ThreeRecordAnswer(), pause}};
        test::LoopbackServer server(script);
        FirstPaint paint;
        const auto started = std::chrono::steady_clock::now();
        StartAgainst(server.Port());
        const auto returned = std::chrono::steady_clock::now();

        EXPECT_GE(returned - started, pause);
        EXPECT_EQ(ContributionList().GetItemCount(), 3) << "filled before start-up ends";
        EXPECT_EQ(SelectedRow(), 0);
        if (pause > 0ms) {
            ASSERT_TRUE(paint.at) << "no window drawn while the server kept its answer";
            // The server holds its answer until at least started + pause, so a paint before that
            // moment came without the list.
            EXPECT_LT(*paint.at, started + pause);
        }
        Settle();
        // Looked at after Settle, so that a second request set off by the first size event or the
        // paints would be counted too.
        EXPECT_EQ(server.Served(1).size(), 1u);
        EXPECT_TRUE(ui_->messages.empty());
        CloseIfOpen();
    }
}

// An answer that is in before the window is up is in its first drawing: the
// list does not come up empty and fill a moment later. Read from the screen,
// stopped right after that drawing.
TEST_F(StartUpTest, TheFirstDrawingHoldsTheRowsWithTheTopOneSelected) {
    test::LoopbackServer server(test::CannedAnswer(ThreeRecordAnswer()));
    FirstPaint paint;
    MainWindow& window = StartAgainst(server.Port());
    // A paint inside StartUp may have shown the list before its rows were in. With none so far,
    // the wait below brings the first drawing.
    if (paint.at) GTEST_SKIP() << "the answer came only after the window was drawn: no first drawing to look at";
    ASSERT_TRUE(WaitUntilDrawn(window, 10s));

    wxListCtrl& list = ContributionList();
    wxRect row;
    ASSERT_TRUE(list.GetItemRect(0, row));
    // The row's middle, clear of its icon and of the list's edges.
    const wxRect middle(list.ClientToScreen(wxPoint(row.x + row.width / 4, row.y + 2)),
                        wxSize(row.width / 2, std::max(1, row.height - 4)));
    // For a row of 600 by 20 pixels at the list's origin, this reads 300 by 16 pixels starting at
    // (150, 2). The lower bound of 1 keeps the height valid for a very low row.
    const wxImage shown = test::ScreenPixels(middle);
    ASSERT_TRUE(shown.IsOk());
    const wxColour empty = list.GetBackgroundColour();
    int highlighted = 0;
    for (int y = 0; y < shown.GetHeight(); ++y) {
        for (int x = 0; x < shown.GetWidth(); ++x) {
            if (wxColour(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y)) != empty) ++highlighted;
        }
    }
    // The selection's fill should cover most of the rectangle; a few letters on a plain background
    // should not. For 300 by 16 pixels, more than 2400 of the 4800 must differ.
    EXPECT_GT(highlighted, shown.GetWidth() * shown.GetHeight() / 2)
        << "the top row was drawn as an empty list, " << highlighted << " pixels of " << shown.GetWidth() << " x "
        << shown.GetHeight() << " unlike the list's background";
}

TEST_F(StartUpTest, AnUnreachableServerGivesOneMessageAndAReloadRecovers) {
    SetLocale("en_US.UTF-8");
    const std::uint16_t port = test::UnusedLoopbackPort();
    MainWindow& window = StartAgainst(port);
    Settle();

    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].title, "Information");
    EXPECT_EQ(ui_->messages[0].text, "Unable To connect To the server\n127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(ui_->messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(ContributionList().GetItemCount(), 0);
    auto* details = Find<wxScrolledWindow>(window, DetailsArea);
    ASSERT_NE(details, nullptr);
    // With no row to show, the two detail gadgets do not exist at all, rather than being empty.
    EXPECT_EQ(wxWindow::FindWindowById(IdOf(DetailsTitle), details), nullptr);
    EXPECT_EQ(wxWindow::FindWindowById(IdOf(DetailsText), details), nullptr);
    for (const MainGadget id : ActionButtons) {
        EXPECT_FALSE(Find<wxWindow>(window, id)->IsEnabled()) << static_cast<int>(id);
    }
    EXPECT_TRUE(Find<wxWindow>(window, ButtonReload)->IsEnabled());

    // The server comes up (on a port of the system's choosing).
    test::LoopbackServer server(test::CannedAnswer(ThreeRecordAnswer()));
    // The window shares this session and takes the server's address from it at each load, so
    // changing the port here is enough to redirect the reload.
    session_->server.port = server.Port();
    Press(ButtonReload);
    EXPECT_EQ(ContributionList().GetItemCount(), 3);
    EXPECT_EQ(ui_->messages.size(), 1u);
    EXPECT_TRUE(Find<wxWindow>(window, ButtonNew)->IsEnabled());
    EXPECT_TRUE(Find<wxWindow>(window, ButtonPreferences)->IsEnabled());
    // A reload leaves no row selected: the buttons that act on a row wait for one.
    EXPECT_FALSE(Find<wxWindow>(window, ButtonDownload)->IsEnabled());
    EXPECT_FALSE(Find<wxWindow>(window, ButtonEdit)->IsEnabled());
}

TEST_F(StartUpTest, ABadServerSettingIsToldAndLocalhostIsUsed) {
    SetLocale("fr_FR.UTF-8");
    Start("bad host:80");
    Settle();
    // At least one, because the load from localhost, port 80, that follows may fail as well and
    // add its own message. The message about the setting must come first.
    ASSERT_GE(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].title, "Information");
    EXPECT_EQ(ui_->messages[0].text,
              "Le r\xE9glage du serveur \"bad host:80\" (--server) n'est pas valable : il faut un nom d'h\xF4te ou "
              "h\xF4te:port, une adresse IPv6 entre crochets ([::1]:8080) (port de 1 \xE0 65535).\nLe programme utilise localhost, port 80.");
    EXPECT_EQ(session_->server.host, "localhost");
    EXPECT_EQ(session_->server.port, 80);
    EXPECT_TRUE(window_);
}

TEST_F(StartUpTest, TheServerIsCommandLineThenVariableThenPreferences) {
    SetLocale("en_US.UTF-8");
    test::LoopbackServer fromCommandLine(test::CannedAnswer(OneRecordAnswer("from --server")));
    test::LoopbackServer fromVariable(test::CannedAnswer(OneRecordAnswer("from ZQC_SERVER")));
    test::LoopbackServer fromPreferences(test::CannedAnswer(OneRecordAnswer("from zqc.prefs")));
    const auto address = [](const test::LoopbackServer& server) {
        return "127.0.0.1:" + std::to_string(server.Port());
    };
    // Written before the first start and left in place for all four cases, so the preferred server
    // is available each time and must lose to the two stronger sources.
    test::WriteBytes(directory_.File("zqc.prefs"),
                     "[General]\r\nPreferenceServer = " + address(fromPreferences) + "\r\n");

    struct Case {
        std::optional<std::string> commandLine;
        std::optional<std::string> variable;
        const char* shown;
    };
    const Case cases[] = {
        {address(fromCommandLine), address(fromVariable), "from --server"},
        {std::nullopt, address(fromVariable), "from ZQC_SERVER"},
        {std::nullopt, std::nullopt, "from zqc.prefs"},
        {std::nullopt, "", "from zqc.prefs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Hides the fixture's unset variable for one round and is undone at the round's end. An
        // empty value counts as no value: the last case goes on to the preferences file.
        test::ScopedEnvironmentVariable variable("ZQC_SERVER", c.variable);
        Start(c.commandLine);
        Settle();
        ASSERT_EQ(ContributionList().GetItemCount(), 1);
        EXPECT_EQ(FromWx(ContributionList().GetItemText(0, 2)), c.shown);
        CloseIfOpen();
    }
    EXPECT_TRUE(ui_->messages.empty());
}

TEST_F(StartUpTest, TheBusyIndicatorGoesOverTheMiddleOfTheMainWindow) {
    SetLocale("en_US.UTF-8");
    test::LoopbackServer server(test::CannedAnswer(ThreeRecordAnswer()));
    MainWindow& window = StartAgainst(server.Port());
    Settle();
    struct Case {
        wxSize inner;
        wxPoint expected;
    };
    // With the window at (100, 100), x is 100 + 800 / 2 - 125 = 375 and y is 100 + 600 / 2 - 25 =
    // 375. Odd sizes halve downwards: 801 still gives 375, and a height of 401 gives 100 + 200 -
    // 25 = 275.
    for (const Case& c : {Case{{800, 600}, {375, 375}}, Case{{801, 600}, {375, 375}}, Case{{700, 401}, {325, 275}}}) {
        window.Move(100, 100);
        window.SetClientSize(c.inner);
        // The window manager may carry out a move or resize later, and the indicator's place is
        // worked out from the window's actual geometry.
        test::PumpEventsUntil([&] { return window.GetPosition() == wxPoint(100, 100) && window.GetClientSize() == c.inner; });
        window.ShowBusyWindow(false, "Loading in progress ......");
        BusyWindow* busy = Busy();
        ASSERT_NE(busy, nullptr);
        test::PumpEventsUntil([&] { return busy->IsShown(); });
        EXPECT_EQ(busy->GetPosition(), c.expected) << c.inner.x << "x" << c.inner.y;
        EXPECT_EQ(FromWx(busy->BusyText()->GetLabelText()), "Loading in progress ......");
        // The first argument means hide: true takes the indicator away, false shows it with the
        // given text.
        window.ShowBusyWindow(true, "");
        EXPECT_FALSE(busy->IsShown());
    }
}

TEST_F(StartUpTest, ClosingWritesTheGeometryAndTheNextStartOpensThere) {
    SetLocale("en_US.UTF-8");
    test::LoopbackServer server(test::CannedAnswer(ThreeRecordAnswer()));
    MainWindow& window = StartAgainst(server.Port());
    Settle();
    window.Move(150, 120);
    window.SetClientSize(700, 500);
    test::PumpEventsUntil([&] { return window.GetPosition() == wxPoint(150, 120) && window.GetClientSize() == wxSize(700, 500); });
    // Read before closing, because the window no longer exists when the file is compared. The
    // expected text uses these values, and the two checks after it make sure that they are the
    // ones asked for.
    const wxPoint corner = window.GetPosition();
    const wxSize inner = window.GetClientSize();
    CloseAndWait();

    const std::string file = test::ReadBytes(directory_.File("zqc.prefs"));
    EXPECT_EQ(file,
              "[General]\r\n"
              "PreferenceMainX = " + std::to_string(corner.x) + "\r\n"
              "PreferenceMainY = " + std::to_string(corner.y) + "\r\n"
              "PreferenceMainWidth = " + std::to_string(inner.x) + "\r\n"
              "PreferenceMainHeight = " + std::to_string(inner.y) + "\r\n"
              "PreferenceViewCodeX = 0\r\n"
              "PreferenceViewCodeY = 0\r\n"
              "PreferenceViewCodeWidth = 500\r\n"
              "PreferenceViewCodeHeight = 500\r\n");
    EXPECT_EQ(corner, wxPoint(150, 120));
    EXPECT_EQ(inner, wxSize(700, 500));

    // The new session starts from the defaults, so the old position and size can reach this window
    // through the file alone.
    MainWindow& again = StartAgainst(server.Port());
    test::PumpEventsUntil([&] { return again.GetPosition() == corner; });
    EXPECT_EQ(again.GetPosition(), corner);
    EXPECT_EQ(again.GetClientSize(), inner);
}

TEST_F(StartUpTest, ShowsTheSampleLibraryOfTheRealServer) {
    SetLocale("en_US.UTF-8");
    test::ServerProcess server(test::ServerStart().Seeded());
    MainWindow& window = StartAgainst(server.Port());
    Settle();
    EXPECT_TRUE(ui_->messages.empty());
    ASSERT_GT(ContributionList().GetItemCount(), 0);
    EXPECT_EQ(SelectedRow(), 0);
    // rfind with position 0 matches just at the start, so this checks that the title begins with
    // the description. An empty description would match anything, which is why the next line rules
    // it out.
    EXPECT_EQ(Label(DetailsTitle).rfind(session_->selected.sdescription, 0), 0u);
    EXPECT_FALSE(session_->selected.sdescription.empty());
    EXPECT_TRUE(Find<wxWindow>(window, ButtonNew)->IsEnabled());
}

}  // namespace
}  // namespace zqc
