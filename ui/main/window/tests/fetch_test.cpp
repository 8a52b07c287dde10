// Download and Copy from the toolbar: the worker's download from a loopback
// server, its steps back on the GUI thread in order, and what reaches the
// disk, the clipboard and the editor.

#include <wx/stattext.h>

#include <filesystem>
#include <future>
#include <fstream>
#include <iterator>
#include <tuple>

#include "core/language.h"
#include "tests/support/editor_stand_in/editor_stand_in.h"
#include "tests/support/gui/gui_test.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_environment.h"
#include "ui/main/window/tests/clipboard_owner.h"
#include "ui/common/ui_services.h"
#include "ui/common/wx_text.h"
#include "ui/main/window/busy_window.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/tests/main_window_fixture.h"

namespace zqc::test {
namespace {

namespace fs = std::filesystem;

// Content-Length is counted from the string itself, so a body that holds a NUL byte is announced
// at its full length: the 20-byte body of the first test gives "Content-Length: 20".
std::string Answer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Opens in binary mode so that CR LF pairs and NUL bytes come back as stored. A file that can't be
// opened gives an empty string, not an error, so comparing with a non-empty text also proves that
// the file exists.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted, because directory_iterator gives entries in no set order. Subdirectories are listed by
// name but not entered, and a directory that doesn't exist throws.
std::vector<std::string> DirectoryNames(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FetchTest : public MainWindowTest {
protected:
    // Gives each test an empty download directory inside the fixture's own, and short timeouts so
    // that a stalled connection ends well before the ten seconds Fetch waits. TempDir must end in
    // a slash, since LocalPath joins by plain concatenation. The two names set on the newest
    // record differ on purpose: hostfile is what the request asks for, file is the name on disk.
    void SetUp() override {
        MainWindowTest::SetUp();
        downloads = directory / "downloads";
        fs::create_directories(downloads);
        session.preferences.TempDir = downloads.string() + "/";
        session.timeouts = platform::TcpTimeouts{std::chrono::milliseconds(500), std::chrono::milliseconds(1500)};
        // Comes before the uses of Record() below, which indexes the third of these records.
        FillRecords(3);
        Record().file = "Demo.zq";
        Record().hostfile = "C1300000002.000.zq";
    }

    // The newest record, at the top row.
    RecordText& Record() { return records[2]; }

    // Points the session at the server, opens the window and selects the newest record. Changes to
    // Record() belong before this call, so that the lists are filled from the changed record.
    void OpenOn(const LoopbackServer& server, std::int32_t language = LanguageEnglish) {
        session.server.port = server.Port();
        Open(language);
        FillLists();
        ClickRow(0);
    }

    // Presses button and waits until the worker has ended the busy state.
    void Fetch(MainGadget button) {
        Click(button);
        ASSERT_TRUE(WaitUntil([this] { return !session.state.busy; }, std::chrono::seconds(10)));
        PumpEvents();
    }

    std::string LocalPath(const std::string& name) const { return session.preferences.TempDir + name; }

    fs::path downloads;
};

TEST_F(FetchTest, DownloadKeepsTheFileAndLeavesTheClipboardAlone) {
    // The explicit length 20 takes in the NUL, the 16th byte, and "tail" after it; without it the
    // string would end at the NUL. With CR LF and a Latin-1 byte in it too, the body shows any
    // conversion on its way to the disk.
    const std::string body("line 1\r\nl\xE9gende\0tail", 20);
    LoopbackServer server(CannedAnswer(Answer(body)));
    OpenOn(server);
    // The indicator is up and the toolbar off while the message is shown;
    // the busy state ends only after the box is dismissed.
    bool busyDuringMessage = false;
    bool indicatorHiddenDuringMessage = false;
    // Runs while the message is up, so the two flags record the state at that moment. After Fetch
    // returns it would be too late: the busy state is over by then.
    fakeUi->onMessage = [&](const ShownMessage&) {
        busyDuringMessage = session.state.busy && !Enabled(ButtonDownload);
        indicatorHiddenDuringMessage = window->busyWindow() != nullptr && !window->busyWindow()->IsShown();
    };
    Fetch(ButtonDownload);

    // The path carries the record's hostfile, while the file checked on disk below bears the
    // record's file name.
    EXPECT_EQ(server.FirstRequest(),
              "GET /zqc/upload/C1300000002.000.zq HTTP/1.1\r\nAccept: */*\r\nHost: 127.0.0.1:" +
                  std::to_string(server.Port()) + "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(ReadBytes(downloads / "Demo.zq"), body);
    // One name in the directory also means that no partial or temporary file was left beside the
    // finished one.
    EXPECT_EQ(DirectoryNames(downloads), std::vector<std::string>{"Demo.zq"});
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].title, "Information");
    EXPECT_EQ(fakeUi->messages[0].text, "finished downloading the file " + LocalPath("Demo.zq"));
    EXPECT_TRUE(busyDuringMessage);
    EXPECT_TRUE(indicatorHiddenDuringMessage);
    EXPECT_EQ(FromWx(window->busyWindow()->BusyText()->GetLabel()), "");
    EXPECT_TRUE(fakeUi->clipboard.empty());
    EXPECT_TRUE(fakeUi->pastes.empty());
    EXPECT_TRUE(Enabled(ButtonDownload));
    EXPECT_TRUE(Enabled(ButtonCopy));
}

TEST_F(FetchTest, CopyPutsTheTextOnTheClipboardPastesAndKeepsNoFile) {
    const ScopedEnvironmentVariable editor("ZQ_TOOL_Scintilla", "4242");
    // A file the user downloaded earlier under the same name stays as it was.
    { std::ofstream(downloads / "Demo.zq", std::ios::binary) << "mine"; }
    LoopbackServer server(CannedAnswer(Answer(std::string("Print \"\xE9t\xE9\"\0rest", 16))));
    OpenOn(server);
    Fetch(ButtonCopy);

    // The clipboard text ends at the first NUL: of the 16 bytes served, the 11 before it are
    // copied and "rest" is dropped. A download, by contrast, keeps such bytes.
    EXPECT_EQ(fakeUi->clipboard, std::vector<std::string>{"Print \"\xE9t\xE9\""});
    // The paste is asked for with the handle text exactly as the environment variable holds it.
    EXPECT_EQ(fakeUi->pastes, std::vector<std::string>{"4242"});
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].text, "Memory copy is complete");
    // The earlier download is still the one entry, with its old content, so Copy neither wrote
    // over it nor left a file of its own.
    EXPECT_EQ(DirectoryNames(downloads), std::vector<std::string>{"Demo.zq"});
    EXPECT_EQ(ReadBytes(downloads / "Demo.zq"), "mine");
}

TEST_F(FetchTest, CopyOfAnEmptyTextFileLeavesAnEmptyClipboard) {
    const ScopedEnvironmentVariable editor("ZQ_TOOL_Scintilla", "");
    Record().file = "Empty.TXT";
    // A body of zero bytes counts as a success: the clipboard is still set once, the paste is
    // still asked for, and the message reports completion.
    LoopbackServer server(CannedAnswer(Answer("")));
    OpenOn(server, LanguageFrench);
    Fetch(ButtonCopy);

    EXPECT_EQ(fakeUi->clipboard, std::vector<std::string>{""});
    EXPECT_EQ(fakeUi->pastes, std::vector<std::string>{""});
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    // The literal is split because "e" is a hex digit: written in one piece, the escape would read
    // on as \xE9e and not fit in a char.
    EXPECT_EQ(fakeUi->messages[0].text, "Copie en m\xE9moire termin\xE9" "e");
    EXPECT_TRUE(DirectoryNames(downloads).empty());
}

TEST_F(FetchTest, FailuresAreToldAndLeaveNothingBehind) {
    struct Case {
        const char* name;
        MainGadget button;
        std::string answer;
        std::string reason;  // after the path, as the terminal gives it
    };
    const Case cases[] = {
        {"not found", ButtonDownload, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found",
         " (HTTP status 404)"},
        {"moved", ButtonDownload, "HTTP/1.1 301 Moved\r\nLocation: http://elsewhere/\r\nContent-Length: 0\r\n\r\n",
         " (HTTP status 301)"},
        {"cut short", ButtonDownload, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part", " (file cut short)"},
        {"copy not found", ButtonCopy, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", " (HTTP status 404)"},
        {"copy cut short", ButtonCopy, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n",
         " (file cut short)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(downloads / "Demo.zq", std::ios::binary) << "older"; }
        LoopbackServer server(CannedAnswer(c.answer));
        OpenOn(server);
        fakeUi->messages.clear();
        fakeUi->clipboard.clear();
        fakeUi->pastes.clear();
        Fetch(c.button);

        ASSERT_EQ(fakeUi->messages.size(), 1u);
        EXPECT_EQ(fakeUi->messages[0].title, "Error");
        EXPECT_EQ(fakeUi->messages[0].text, "Unable To download the file " + LocalPath("Demo.zq") + c.reason);
        EXPECT_TRUE(fakeUi->clipboard.empty());
        EXPECT_TRUE(fakeUi->pastes.empty());
        EXPECT_EQ(DirectoryNames(downloads), std::vector<std::string>{"Demo.zq"});
        EXPECT_EQ(ReadBytes(downloads / "Demo.zq"), "older");
        EXPECT_TRUE(Enabled(ButtonDownload));
        DestroyWindow();
    }
}

TEST_F(FetchTest, RefusedConnectionAndMissingDirectoryAreFailures) {
    struct Case {
        const char* name;
        bool refused;
        std::string directory;
    };
    // The order matters: SetUp runs once for the whole test and a changed TempDir stays for later
    // rounds, so the refused case comes first, while the working directory setting is still in
    // place.
    const Case cases[] = {
        {"refused", true, ""},
        {"no directory", false, "missing/"},
        {"empty directory setting", false, "<empty>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(CannedAnswer(Answer("text")));
        // "<empty>" is a marker for clearing the setting. Another non-empty value becomes a path
        // below the fixture's directory, as "missing/" does, and the refused case leaves the
        // setting alone.
        if (c.directory == "<empty>") {
            session.preferences.TempDir.clear();
        } else if (!c.directory.empty()) {
            session.preferences.TempDir = (directory / c.directory).string();
        }
        // OpenOn would set the server's own port, so its steps are spelled out here to allow for
        // the port on which nobody listens.
        session.server.port = c.refused ? UnusedLoopbackPort() : server.Port();
        Open(LanguageEnglish);
        FillLists();
        ClickRow(0);
        fakeUi->messages.clear();
        Fetch(ButtonDownload);
        ASSERT_EQ(fakeUi->messages.size(), 1u);
        EXPECT_EQ(fakeUi->messages[0].title, "Error");
        // A missing download directory is reported and not created.
        EXPECT_FALSE(fs::exists(directory / "missing"));
        // With the setting cleared, the joined path is the bare name "Demo.zq", which would land
        // in the working directory of the test program.
        EXPECT_FALSE(fs::exists("Demo.zq"));
        DestroyWindow();
    }
}

TEST_F(FetchTest, ADirectoryWithoutItsSeparatorGetsOne) {
    session.preferences.TempDir = downloads.string();
    LoopbackServer server(CannedAnswer(Answer("abc")));
    OpenOn(server);
    fakeUi->messages.clear();
    Fetch(ButtonDownload);
    EXPECT_EQ(DirectoryNames(downloads), std::vector<std::string>{"Demo.zq"});
    EXPECT_EQ(ReadBytes(downloads / "Demo.zq"), "abc");
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].text,
              "finished downloading the file " + downloads.string() + "/Demo.zq");
}

// A record without a file (a link) has nothing to fetch: both buttons say so
// and ask the server nothing.
TEST_F(FetchTest, ARecordWithoutAFileSaysSoAndSendsNothing) {
    Record().file = "";
    for (const auto& [button, language, text] :
         {std::tuple{ButtonDownload, LanguageEnglish, std::string("This contribution has no file")},
          std::tuple{ButtonCopy, LanguageFrench, std::string("Cette contribution n'a pas de fichier")}}) {
        SCOPED_TRACE(text);
        LoopbackServer server(CannedAnswer(Answer("x")));
        OpenOn(server, language);
        fakeUi->messages.clear();
        Fetch(button);
        ASSERT_EQ(fakeUi->messages.size(), 1u);
        EXPECT_EQ(fakeUi->messages[0].title, "Information");
        EXPECT_EQ(fakeUi->messages[0].text, text);
        EXPECT_TRUE(server.Served(1, std::chrono::milliseconds(200)).empty());
        EXPECT_TRUE(DirectoryNames(downloads).empty());
        EXPECT_TRUE(Enabled(ButtonNew));
        DestroyWindow();
    }
}

TEST_F(FetchTest, AWorkerThatCannotStartSaysSoAndEndsTheBusyState) {
    LoopbackServer server(CannedAnswer(Answer("abc")));
    OpenOn(server);
    fakeUi->messages.clear();
    fakeUi->threadsStart = false;
    Fetch(ButtonDownload);
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].title, "Error");
    EXPECT_EQ(fakeUi->messages[0].text, "Unable To start the background task");
    EXPECT_TRUE(server.Served(1, std::chrono::milliseconds(200)).empty());
    EXPECT_TRUE(Enabled(ButtonDownload));
}

TEST_F(FetchTest, RecordNamesCannotLeaveTheDownloadDirectory) {
    // Both kinds of slash and a drive prefix are tried. Each name must shrink to its last part, so
    // "..\\..\\x.zq" and "c:x.zq" alike end up as x.zq in the download directory, and the message
    // names that place.
    for (const char* file : {"..\\..\\x.zq", "C:\\temp\\x.zq", "../../x.zq", "c:x.zq"}) {
        SCOPED_TRACE(file);
        Record().file = file;
        LoopbackServer server(CannedAnswer(Answer("x")));
        OpenOn(server);
        fakeUi->messages.clear();
        Fetch(ButtonDownload);
        EXPECT_EQ(DirectoryNames(downloads), std::vector<std::string>{"x.zq"});
        EXPECT_EQ(DirectoryNames(directory), (std::vector<std::string>{"downloads"}));
        ASSERT_EQ(fakeUi->messages.size(), 1u);
        EXPECT_EQ(fakeUi->messages[0].text, "finished downloading the file " + LocalPath("x.zq"));
        // The next name leads to the same x.zq, so a leftover would hide a download that failed.
        fs::remove(downloads / "x.zq");
        DestroyWindow();
    }
}

TEST_F(FetchTest, CopyOfAFileThatIsNotTextDownloadsNothing) {
    Record().file = "picture.png";
    LoopbackServer server(CannedAnswer(Answer("\x89PNG")));
    OpenOn(server);
    // The button stays enabled for such a record: the refusal comes on the click, as an
    // information message and not as an error.
    ASSERT_TRUE(Enabled(ButtonCopy));
    Fetch(ButtonCopy);
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].title, "Information");
    EXPECT_EQ(fakeUi->messages[0].text, "This file is not a text file : it can not be copied in memory, download it.");
    EXPECT_TRUE(fakeUi->clipboard.empty());
    EXPECT_TRUE(fakeUi->pastes.empty());
    // Allows 200 ms for a late request, so that one sent after the message would still be noticed.
    EXPECT_TRUE(server.Served(0, std::chrono::milliseconds(200)).empty());
    EXPECT_TRUE(DirectoryNames(downloads).empty());
}

TEST_F(FetchTest, TextExtensionsIgnoreLetterCase) {
    const ScopedEnvironmentVariable editor("ZQ_TOOL_Scintilla", "7");
    // Covers the three text extensions in mixed case; "old.notes.TXT" adds a second dot, which
    // must not mislead the check.
    for (const char* file : {"Demo.ZQ", "lib.Zqi", "old.notes.TXT"}) {
        SCOPED_TRACE(file);
        Record().file = file;
        LoopbackServer server(CannedAnswer(Answer("code")));
        OpenOn(server);
        fakeUi->clipboard.clear();
        Fetch(ButtonCopy);
        EXPECT_EQ(fakeUi->clipboard, std::vector<std::string>{"code"});
        DestroyWindow();
    }
}

TEST_F(FetchTest, NoSelectedRowRefusesAndStartsNothing) {
    LoopbackServer server(CannedAnswer(Answer("x")));
    OpenOn(server);
    // Pressing the buttons directly: the toolbar itself keeps them off.
    window->FillContributionList(CategoryRowAll);
    PumpEvents();
    for (const MainGadget button : {ButtonDownload, ButtonCopy, ButtonView}) {
        fakeUi->messages.clear();
        Click(button);
        PumpEvents();
        ASSERT_EQ(fakeUi->messages.size(), 1u);
        EXPECT_EQ(fakeUi->messages[0].text, "Select a contribution !");
        EXPECT_FALSE(session.state.busy);
    }
    EXPECT_TRUE(server.Served(0, std::chrono::milliseconds(200)).empty());
    EXPECT_TRUE(DirectoryNames(downloads).empty());
    EXPECT_EQ(window->viewer(), nullptr);
}

TEST_F(FetchTest, SelectionFollowsDuringTheFetchButNotTheJob) {
    // The answer comes late: meanwhile the user picks another row.
    ConnectionScript script;
    // The 400 ms delay leaves time to click another row, yet stays below both timeouts from SetUp,
    // 500 and 1500 ms, so the download can still succeed.
    script.answer = {{Answer("first"), std::chrono::milliseconds(400)}};
    LoopbackServer server(script);
    OpenOn(server);
    Click(ButtonDownload);
    // Row 2 shows the oldest of the three records, "Short 0", as the newest is at the top. Fetch
    // can't be used in this test, because the click has to fall between the start and the end of
    // the download.
    ClickRow(2);
    EXPECT_FALSE(Enabled(ButtonDownload));
    // rfind with position 0 can match at the very start alone, which makes it a prefix test.
    EXPECT_EQ(DetailsTitleText().rfind("Short 0", 0), 0u);
    ASSERT_TRUE(WaitUntil([this] { return !session.state.busy; }, std::chrono::seconds(10)));
    EXPECT_EQ(ReadBytes(downloads / "Demo.zq"), "first");
    // The job keeps the record that was selected when it started: both the request and the file
    // name are those of row 0.
    EXPECT_EQ(server.FirstRequest().rfind("GET /zqc/upload/C1300000002.000.zq ", 0), 0u);
}

// Gives what the command writes to its standard output, and an empty string if it can't be
// started; the exit status is dropped. Reading goes on until each holder of the pipe has closed
// it, including processes the command leaves in the background.
std::string RunCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

// What xclip reads from the clipboard; events are handled meanwhile, since
// this program may be the clipboard's owner, which has to answer.
std::string ReadClipboard() {
    // The async policy is required: a deferred task would not start until get(), on this thread,
    // with no events handled meanwhile, and a clipboard owned by this program could not answer.
    auto reading = std::async(std::launch::async,
                              [] { return RunCommand("timeout 10 xclip -selection clipboard -o 2>/dev/null"); });
    PumpEventsUntil([&] { return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                    std::chrono::seconds(12));
    // The pumping may last 12 seconds and the command is stopped after 10, so the result is
    // normally there by now and get() doesn't hold up the GUI thread.
    return reading.get();
}

TEST_F(FetchTest, DownloadLeavesTheClipboardWithTheProgramThatFilledIt) {
    fakeUi->desktop = MakeDesktopUiServices();
    // xclip stays in the background to serve what it put there.
    RunCommand("printf abc | xclip -selection clipboard -i >/dev/null 2>&1");
    // The command above sends xclip's output to /dev/null for a reason: the background xclip would
    // otherwise hold RunCommand's pipe open, and the read would not end. It may also take the
    // clipboard a moment later, hence the wait.
    ASSERT_TRUE(WaitUntil([] { return ClipboardOwner() != 0; }));
    const unsigned long owner = ClipboardOwner();
    LoopbackServer server(CannedAnswer(Answer("code")));
    OpenOn(server);
    Fetch(ButtonDownload);
    EXPECT_EQ(ReadBytes(downloads / "Demo.zq"), "code");
    // The same owner is a stronger check than the same text: putting "abc" back after a change
    // would pass the text check but give the clipboard a new owner.
    EXPECT_EQ(ClipboardOwner(), owner);
    EXPECT_EQ(ReadClipboard(), "abc");
    // xclip ends with this test's X server.
}

TEST_F(FetchTest, CopyReachesTheEditorOfAnotherProgram) {
    EditorStandIn editor;
    ASSERT_TRUE(editor.Started()) << editor.Failure();
    const ScopedEnvironmentVariable handle("ZQ_TOOL_Scintilla", editor.Handle());
    fakeUi->desktop = MakeDesktopUiServices();
    // The NUL is the 13th of these 18 bytes, so some text after it does travel and has to be cut
    // off on arrival.
    LoopbackServer server(CannedAnswer(Answer(std::string("Debug \"\xE9t\xE9\"\n\0not this", 18))));
    OpenOn(server);
    Fetch(ButtonCopy);
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].text, "Memory copy is complete");
    // The editor asks this program for the text while its events are handled.
    const std::string pasted = "Debug \"\xC3\xA9t\xC3\xA9\"\n";
    // The Latin-1 bytes reach the editor as UTF-8, each \xE9 as two bytes, so the 12 bytes before
    // the NUL become 14. The newline stays.
    EXPECT_TRUE(WaitUntil([&] { return editor.Text() == pasted; })) << editor.Text();
    EXPECT_EQ(ReadClipboard(), pasted);
    EXPECT_TRUE(DirectoryNames(downloads).empty());
}

TEST_F(FetchTest, CopyWithAHandleThatNamesNoWindowPastesNowhereAndGoesOn) {
    EditorStandIn editor;
    ASSERT_TRUE(editor.Started()) << editor.Failure();
    fakeUi->desktop = MakeDesktopUiServices();
    LoopbackServer server(CannedAnswer(Answer("text")));
    OpenOn(server);
    // Zero, no digits at all, the largest 32-bit value and a number too large for 64 bits. One
    // window takes them all in turn, so a bad handle must not disturb the copies after it.
    for (const char* bad : {"0", "", "notanumber", "4294967295", "99999999999999999999999"}) {
        SCOPED_TRACE(bad);
        // Set inside the loop, so each round's value is gone before the next is set. The running
        // editor's own handle is not given to the program in this test.
        const ScopedEnvironmentVariable handle("ZQ_TOOL_Scintilla", std::string(bad));
        fakeUi->messages.clear();
        ClickRow(0);
        Fetch(ButtonCopy);
        ASSERT_EQ(fakeUi->messages.size(), 1u);
        EXPECT_EQ(fakeUi->messages[0].text, "Memory copy is complete");
    }
    // Lets a stray paste arrive before the editor is checked for having stayed empty.
    PumpEvents();
    EXPECT_EQ(editor.Text(), "");
    EXPECT_EQ(ReadClipboard(), "text");
}

}  // namespace
}  // namespace zqc::test
