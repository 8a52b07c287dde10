// The editor's Save from the main window: the create or update request, the
// upload on its worker, the server's refusals, the checks before sending, and
// a main window closed while a touched editor is open.

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

#include "protocol/server_config.h"
#include "core/language.h"
#include "protocol/list.h"
#include "protocol/save.h"
#include "protocol/upload.h"
#include "server/tests/server_process.h"
#include "tests/support/gui/gui_test.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_environment.h"
#include "ui/common/wx_text.h"
#include "ui/editor/window/editor_window.h"
#include "ui/main/selection.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/tests/list_answer.h"
#include "ui/main/window/tests/main_window_fixture.h"

namespace zqc::test {
namespace {

namespace fs = std::filesystem;

// The zero Content-Length completes the answer at the blank line. It serves both the create or
// update request and the upload.
const std::string Accepted = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";

// The reason phrase is the same for every code, since the messages quote the number alone:
// Status(403) starts with "HTTP/1.1 403 Refused".
std::string Status(int code) {
    return "HTTP/1.1 " + std::to_string(code) + " Refused\r\nContent-Length: 0\r\n\r\n";
}

// A typical test calls OpenOn with one script per expected connection, opens an editor, fills it
// and calls PressSave. A save that gets as far as the upload step is followed by WaitForIdle,
// because the upload runs on a worker. Saves that end earlier, or have no file, need at most
// PumpEvents. The outcome is read from the server's requests, fakeUi->messages, window->editor()
// and session.state.busy, which stays true while an editor is open.
class SaveTest : public MainWindowTest {
public:
    void SetUp() override {
        MainWindowTest::SetUp();
        session.preferences.User = "alice";
        session.preferences.Password = "pw";
        source = (directory / "demo.zq").string();
        // Thirteen bytes: Debug is 5, the space 1, the two quotes 2, the three characters between
        // them 3, CR and LF 2. The upload test counts on that number. Binary mode keeps the line
        // end as written, and the temporary stream closes the file at the end of the statement.
        std::ofstream(source, std::ios::binary) << "Debug \"\xE9t\xE9\"\r\n";
        // The upload's working copies go here (the GUI test runner gives each run its own).
        const char* cache = std::getenv("XDG_CACHE_HOME");
        // Without the variable the path stays empty, and NoCopyLeft then returns true without
        // looking at the disk.
        copies = cache != nullptr ? fs::path(cache) / "zqc" : fs::path();
    }

    // Opens the main window on a server that answers with scripts, in order.
    void OpenOn(std::vector<ConnectionScript> scripts) {
        // Assigning replaces the server of an earlier pass, so tests that loop can call OpenOn
        // again with fresh scripts.
        server = std::make_unique<LoopbackServer>(std::move(scripts));
        session.server.port = server->Port();
        Open(LanguageEnglish);
        LoadFromServer();
    }

    // The reference holds while the editor is open. A successful save closes it, so tests then
    // look at window->editor(), which is null, and leave the reference alone. EXPECT is used
    // because ASSERT needs a function returning void.
    EditorWindow& OpenEditor(MainGadget button) {
        Click(button);
        EXPECT_NE(window->editor(), nullptr);
        PumpEvents();
        return *window->editor();
    }

    // The cast is unchecked, so id must belong to a text field.
    static wxTextCtrl& Text(EditorWindow& editor, EditorWindowId id) {
        return static_cast<wxTextCtrl&>(editor.Gadget(id));
    }

    // Fills a new contribution of the Graphics category with the demo file.
    void FillNew(EditorWindow& editor) {
        // ChangeValue sets the text without sending a text event, unlike SetValue. The <? and ?>
        // marks are there to be dropped: the request is expected to carry "Horloge analogique".
        Text(editor, EditShortDescription).ChangeValue(ToWx("Horloge <?analogique?>"));
        Text(editor, EditLongDescription).ChangeValue(ToWx("Une horloge\nsimple"));
        static_cast<wxChoice&>(editor.Gadget(ComboCategory)).SetSelection(RowOfCategory("C013"));
        Text(editor, EditFile).ChangeValue("demo.zq");
        // EditFile holds the bare name that goes into the record, EditFileInfo the full path the
        // bytes are read from.
        Text(editor, EditFileInfo).ChangeValue(ToWx(source));
    }

    // Relies on the choice control listing the categories in the order of CategoryTable. The -1
    // for an unknown code equals wxNOT_FOUND, which leaves the control without a selection.
    static int RowOfCategory(std::string_view code) {
        for (std::size_t k = 0; k < CategoryTable.size(); ++k) {
            if (CategoryTable[k].code == code) return static_cast<int>(k);
        }
        return -1;
    }

    void PressSave(EditorWindow& editor) {
        wxCommandEvent press(wxEVT_BUTTON, ButtonSave);
        Send(editor.Gadget(ButtonSave), press);
    }

    // Waits until a job has ended the busy state.
    void WaitForIdle() {
        // Not for a save that leaves the editor open: busy stays true there and the wait would run
        // its full ten seconds. On a timeout the ASSERT leaves this helper, not the test.
        ASSERT_TRUE(WaitUntil([this] { return !session.state.busy; }, std::chrono::seconds(10)));
        // Events still queued when busy ended are handled before the test looks at the window.
        PumpEvents();
    }

    // The order matters: fs::is_empty throws on a path that does not exist, so fs::exists has to
    // come first. A remaining but empty directory is accepted.
    bool NoCopyLeft() const { return copies.empty() || !fs::exists(copies) || fs::is_empty(copies); }

    std::unique_ptr<LoopbackServer> server;
    std::string source;
    fs::path copies;
};

TEST_F(SaveTest, ANewContributionIsCreatedThenItsFileUploaded) {
    OpenOn({CannedAnswer(ListAnswer()), CannedAnswer(Accepted), [] {
                ConnectionScript upload;
                // The file travels in the request body, so the script has to read past the header
                // for served[2] to hold the bytes checked below.
                upload.read = ConnectionScript::Read::HeaderAndBody;
                upload.answer = {{Accepted, std::chrono::milliseconds(0)}};
                return upload;
            }(),
            CannedAnswer(ListAnswer())});
    EditorWindow& editor = OpenEditor(ButtonNew);
    FillNew(editor);
    PressSave(editor);
    WaitForIdle();

    // In order: the opening list, the create, the upload, the reload.
    const auto served = server->Served(4);
    ASSERT_EQ(served.size(), 4u);
    const std::string& create = served[1].received;
    // rfind with position 0 can match nowhere but at the start, so this is a prefix test.
    EXPECT_EQ(create.rfind("POST /zqc/zqcxmlcreate.php?&version=125&xmlfile=C", 0), 0u) << create;
    // The ampersands on both sides pin whole parameters: "&file=" cannot match inside "&xmlfile=",
    // nor a value match the start of a longer one. Spaces are sent as %20 and the line break of
    // the long description as %0A. The link is empty, so the protocol version follows its equals
    // sign directly.
    for (const char* pair : {"&xmlsubv=000&", "&download=0&", "&file=demo.zq&", "&contributor=alice&", "&password=pw&",
                             "&zqversion=4.51&", "&osx=%20&", "&sdescription=Horloge%20analogique&",
                             "&ldescription=Une%20horloge%0Asimple&", "&category=C013&", "&tagwindow=1&",
                             "&taglinux=0&", "&tagmac=0&", "&zqpostlink= HTTP/1.0\r\n"}) {
        EXPECT_NE(create.find(pair), std::string::npos) << pair << " in " << create;
    }
    // The upload names the working copy after the new hostfile and carries the file's bytes.
    const std::string& upload = served[2].received;
    // The name depends on the second in which the save ran, so it is read back from the session
    // instead of being predicted.
    const std::string hostfile = session.selected.hostfile;
    ASSERT_EQ(hostfile.rfind("C", 0), 0u);
    EXPECT_NE(create.find("&hostfile=" + hostfile + "&"), std::string::npos);
    const std::string copyPath = (copies / hostfile).string();
    EXPECT_NE(upload.find("filename=\"" + copyPath + "\"\r\n"), std::string::npos) << upload;
    // 13 is the size of the demo file. The path is needed too because it stands inside the
    // multipart body as the file name, so its length counts.
    EXPECT_NE(upload.find("Content-Length: " + std::to_string(UploadContentLength(13, copyPath)) + "\r\n"),
              std::string::npos);
    // The blank line ends the part's headers, the file's bytes follow, and CRLF with two dashes
    // begins the closing boundary. The raw E9 bytes show that the text was not converted to UTF-8,
    // where each would be C3 A9.
    EXPECT_NE(upload.find("\r\n\r\nDebug \"\xE9t\xE9\"\r\n\r\n--"), std::string::npos);
    EXPECT_NE(served[3].received.find("zqcxmllist.php"), std::string::npos);

    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].text, "Thank you For this contribution");
    EXPECT_EQ(window->editor(), nullptr);
    EXPECT_TRUE(NoCopyLeft());
    EXPECT_TRUE(Enabled(ButtonNew));
}

TEST_F(SaveTest, ALinkIsCreatedWithoutUploadAndTheListReloaded) {
    // Three scripts, not four: a link has no file to upload, so the reload follows the create
    // directly.
    OpenOn({CannedAnswer(ListAnswer()), CannedAnswer(Accepted), CannedAnswer(ListAnswer())});
    EditorWindow& editor = OpenEditor(ButtonNew);
    Text(editor, EditShortDescription).ChangeValue("Le site");
    static_cast<wxChoice&>(editor.Gadget(ComboCategory)).SetSelection(RowOfCategory("C901"));
    Text(editor, EditLink).ChangeValue("http://zorqa.example/?a=1&b=2");
    PressSave(editor);
    PumpEvents();

    const auto served = server->Served(3);
    ASSERT_EQ(served.size(), 3u);
    EXPECT_NE(served[1].received.find("&category=C901&"), std::string::npos);
    // The equals signs and the ampersand inside the link are escaped, a=1&b=2 becoming
    // a%3D1%26b%3D2. Left bare, the ampersand would begin a new parameter. The colon, slashes and
    // question mark go out unchanged.
    EXPECT_NE(served[1].received.find("&zqpostlink=http://zorqa.example/?a%3D1%26b%3D2 HTTP/1.0"), std::string::npos)
        << served[1].received;
    EXPECT_NE(served[2].received.find("zqcxmllist.php"), std::string::npos);
    // The thanks shown after a file upload do not appear for a link.
    EXPECT_TRUE(fakeUi->messages.empty());
    EXPECT_EQ(window->editor(), nullptr);
    EXPECT_FALSE(session.state.busy);
}

TEST_F(SaveTest, AnEditKeepsTheIdentityOfTheContributionItWasOpenedFor) {
    OpenOn({CannedAnswer(ListAnswer()), CannedAnswer(Accepted), CannedAnswer(ListAnswer())});
    ClickRow(1);  // alice's c.txt, stamp 1
    ASSERT_TRUE(Enabled(ButtonEdit));
    EditorWindow& editor = OpenEditor(ButtonEdit);
    // Moves session.selected to bob's a.zq. A save that took the identity from the selection at
    // that moment would overwrite the wrong record.
    ClickRow(0);  // another row meanwhile
    Text(editor, EditShortDescription).ChangeValue("Changed");
    PressSave(editor);
    PumpEvents();

    const auto served = server->Served(3);
    ASSERT_EQ(served.size(), 3u);
    const std::string& update = served[1].received;
    // Stamp 1 stands for 1300000001, the number found in both file names and in the date. All
    // three must come back unchanged, or the server would be asked for a different record.
    for (const char* pair : {"&xmlfile=C1300000001.000.xml&", "&hostfile=C1300000001.000.bin&", "&date=1300000001&",
                             "&file=c.txt&", "&sdescription=Changed&", "&download=0&"}) {
        EXPECT_NE(update.find(pair), std::string::npos) << pair << " in " << update;
    }
    EXPECT_EQ(window->editor(), nullptr);
}

// Nothing was stored: the refusal is told over the editor, which keeps
// everything typed, and nothing more is sent (no upload, no reload).
TEST_F(SaveTest, ARefusedCreateKeepsTheEditorWithEverythingTyped) {
    for (const int status : {403, 500, 507}) {
        SCOPED_TRACE(status);
        // The third script stays unused; it is there so that an unwanted further request would be
        // served and counted.
        OpenOn({CannedAnswer(ListAnswer()), CannedAnswer(Status(status)), CannedAnswer(ListAnswer())});
        fakeUi->messages.clear();
        EditorWindow& editor = OpenEditor(ButtonNew);
        FillNew(editor);
        PressSave(editor);
        PumpEvents();

        ASSERT_EQ(fakeUi->messages.size(), 1u);
        EXPECT_EQ(fakeUi->messages[0].title, "Error");
        EXPECT_EQ(fakeUi->messages[0].text,
                  "The server refused To save the contribution (status " + std::to_string(status) + ")");
        // Addresses are compared: it must be the same editor, not a new one opened in its place.
        ASSERT_EQ(window->editor(), &editor);
        EXPECT_EQ(FromWx(Text(editor, EditShortDescription).GetValue()), "Horloge <?analogique?>");
        EXPECT_EQ(FromWx(Text(editor, EditFileInfo).GetValue()), source);
        EXPECT_TRUE(session.state.busy);
        // Asks for three requests but waits at most 300 ms, since the third must not come. The two
        // are the list and the create.
        EXPECT_EQ(server->Served(3, std::chrono::milliseconds(300)).size(), 2u) << "no upload after a refusal";
        EXPECT_TRUE(NoCopyLeft());
        DestroyWindow();
    }
}

// The record is on the server whatever became of its file: the list is
// reloaded so that it is seen, and the message says it has no file.
TEST_F(SaveTest, AFailedUploadSaysTheContributionWasCreatedWithoutItsFile) {
    struct Case {
        const char* name;
        std::string upload;  // empty: no worker starts, so no upload goes out
        std::string message;
    };
    const Case cases[] = {
        {"upload too large", Status(413), "The server refused the file of the contribution (status 413)"},
        {"upload fails", Status(500), "The server refused the file of the contribution (status 500)"},
        {"no worker", "", "Unable To start the background task"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionScript upload;
        upload.read = ConnectionScript::Read::HeaderAndBody;
        upload.answer = {{c.upload, std::chrono::milliseconds(0)}};
        std::vector<ConnectionScript> scripts = {CannedAnswer(ListAnswer()), CannedAnswer(Accepted), upload,
                                                 CannedAnswer(ListAnswer())};
        // Index 2 is the upload. Scripts are used in connection order, so without a worker it has
        // to go, or the reload would be answered with it.
        if (c.upload.empty()) scripts.erase(scripts.begin() + 2);
        OpenOn(std::move(scripts));
        fakeUi->messages.clear();
        // False makes the start of the worker fail after the create has been accepted.
        fakeUi->threadsStart = !c.upload.empty();
        EditorWindow& editor = OpenEditor(ButtonNew);
        FillNew(editor);
        PressSave(editor);
        WaitForIdle();

        // List, create and reload make three; the upload adds the fourth.
        const std::size_t requests = c.upload.empty() ? 3 : 4;
        const auto served = server->Served(requests);
        ASSERT_EQ(served.size(), requests);
        EXPECT_NE(served[1].received.find("zqcxmlcreate.php"), std::string::npos);
        if (!c.upload.empty()) {
            EXPECT_NE(served[2].received.find("zqcupload.php"), std::string::npos);
        }
        // The reload is the last request with or without an upload, so back() suits both counts.
        EXPECT_NE(served.back().received.find("zqcxmllist.php"), std::string::npos);
        ASSERT_EQ(fakeUi->messages.size(), 1u);
        EXPECT_EQ(fakeUi->messages[0].title, "Error");
        EXPECT_EQ(fakeUi->messages[0].text, c.message + "\nThe contribution was created without its file");
        // The editor closes despite the error, because the record exists and saving the form again
        // would be a second create.
        EXPECT_EQ(window->editor(), nullptr);
        EXPECT_TRUE(Enabled(ButtonNew));
        EXPECT_TRUE(NoCopyLeft());
        DestroyWindow();
    }
}

TEST_F(SaveTest, WithoutAPrivateWorkDirectoryNothingIsSent) {
    // A regular file cannot hold a subdirectory, so making the work directory below it must fail.
    const fs::path plain = directory / "plain";
    std::ofstream(plain) << "a file where the cache directory should be";
    // Set after SetUp, so copies still points to the earlier cache directory. It must be in place
    // before the save and lasts until the end of the test.
    const ScopedEnvironmentVariable cache("XDG_CACHE_HOME", plain.string());
    OpenOn({CannedAnswer(ListAnswer()), CannedAnswer(Accepted)});
    EditorWindow& editor = OpenEditor(ButtonNew);
    FillNew(editor);
    PressSave(editor);
    PumpEvents();
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].text, "Unable To make the private work directory for the copy of the file");
    ASSERT_EQ(window->editor(), &editor);
    EXPECT_EQ(FromWx(Text(editor, EditShortDescription).GetValue()), "Horloge <?analogique?>");
    // The copy is prepared before the create goes out, so this failure leaves no record without a
    // file on the server.
    EXPECT_EQ(server->Served(2, std::chrono::milliseconds(300)).size(), 1u) << "only the list was asked for";
}

// The answer never comes: the server may have stored it, so the list is
// reloaded to show which, and the form stays to save again if not.
TEST_F(SaveTest, ASaveWithoutAnAnswerKeepsTheEditorAndReloads) {
    // Both limits are shorter than the 2000 ms for which the silent server holds the connection,
    // so it is the client that gives up first.
    session.timeouts = platform::TcpTimeouts{std::chrono::milliseconds(500), std::chrono::milliseconds(800)};
    ConnectionScript silent;
    silent.end = ConnectionScript::End::HoldOpen;
    silent.holdLimit = std::chrono::milliseconds(2000);
    OpenOn({CannedAnswer(ListAnswer()), silent, CannedAnswer(ListAnswer())});
    EditorWindow& editor = OpenEditor(ButtonNew);
    FillNew(editor);
    PressSave(editor);
    PumpEvents();

    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].text, "The server did not answer : the contribution may or may not have been saved");
    ASSERT_EQ(window->editor(), &editor);
    EXPECT_EQ(FromWx(Text(editor, EditShortDescription).GetValue()), "Horloge <?analogique?>");
    const auto served = server->Served(3);
    ASSERT_EQ(served.size(), 3u);
    // Unlike a refusal, a missing answer is followed by a reload.
    EXPECT_NE(served[2].received.find("zqcxmllist.php"), std::string::npos);
    EXPECT_EQ(session.library.ContributionCount(), 3);
    // The open editor keeps the toolbar off.
    EXPECT_TRUE(session.state.busy);
    EXPECT_FALSE(Enabled(ButtonNew));
}

// The server keys a create on xmlfile: a stamp already listed moves on to
// the next free second, as zqc-cli's add does.
TEST_F(SaveTest, ATakenStampMovesOnToTheNextFreeSecond) {
    // The clock may tick between this reading and the save, so four seconds in a row are taken.
    // With now = 100, records hold 100 to 103: a save at 102 tries 102 and 103, then takes 104,
    // and a save at 104 takes 104 directly. The expected stamp is now + 4 in each of these cases.
    const long long now = std::stoll(CurrentContributionStamp());
    std::string list = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    for (long long stamp = now; stamp < now + 4; ++stamp) {
        // Piece counts stamps from 1300000000, so the base is subtracted, which also makes the
        // value fit an int.
        list += Piece(static_cast<int>(stamp - 1300000000), "C013", "t.zq", "bob");
    }
    ConnectionScript upload;
    upload.read = ConnectionScript::Read::HeaderAndBody;
    upload.answer = {{Accepted, std::chrono::milliseconds(0)}};
    OpenOn({CannedAnswer(list), CannedAnswer(Accepted), upload, CannedAnswer(list)});
    EditorWindow& editor = OpenEditor(ButtonNew);
    FillNew(editor);
    PressSave(editor);
    WaitForIdle();
    const auto served = server->Served(2);
    // At least two, because the upload and the reload may already have been served as well.
    ASSERT_GE(served.size(), 2u);
    const std::string free = std::to_string(now + 4);
    EXPECT_NE(served[1].received.find("&xmlfile=C" + free + ".000.xml&"), std::string::npos) << served[1].received;
    EXPECT_NE(served[1].received.find("&hostfile=C" + free + ".000.bin&"), std::string::npos);
    EXPECT_NE(served[1].received.find("&date=" + free + "&"), std::string::npos);
}

// The details show the record as the reload brings it, not the row that was
// selected before, and its row is selected.
TEST_F(SaveTest, AfterASaveTheDetailsShowTheSavedRecord) {
    std::string reloaded = ListAnswer();
    // "Short 1" is seven characters, as is its replacement, so the rest of the list keeps its
    // place. The text must be present, or replace would throw.
    reloaded.replace(reloaded.find("Short 1"), 7, "Changed");
    OpenOn({CannedAnswer(ListAnswer()), CannedAnswer(Accepted), CannedAnswer(reloaded)});
    ClickRow(1);  // alice's c.txt, stamp 1
    EditorWindow& editor = OpenEditor(ButtonEdit);
    ClickRow(0);  // another row meanwhile
    Text(editor, EditShortDescription).ChangeValue("Changed");
    PressSave(editor);
    PumpEvents();

    EXPECT_EQ(window->editor(), nullptr);
    EXPECT_EQ(session.selected.xmlfile, "C1300000001.000.xml");
    EXPECT_EQ(session.selected.sdescription, "Changed");
    const std::optional<long> row = window->contributionList().SelectedRow();
    ASSERT_TRUE(row.has_value());
    // A row number is not a record index: the rows are shown newest first, so the row has to be
    // mapped before it is used on Contributions.
    const std::optional<int> index = window->contributionList().RecordIndexOfRow(*row);
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(session.library.Contributions[static_cast<std::size_t>(*index)].xmlfile, "C1300000001.000.xml");
    // A prefix test, leaving room for whatever the title shows after the description.
    EXPECT_EQ(FromWx(window->Gadget(MainGadget::DetailsTitle)->GetLabel()).rfind("Changed", 0), 0u);
}

TEST_F(SaveTest, ChecksBeforeSendingKeepTheEditorOpen) {
    struct Case {
        const char* name;
        // The lambdas capture nothing and get the fixture as a parameter. Access through a
        // SaveTest reference needs public members; protected ones would be out of reach from the
        // derived class that TEST_F makes.
        std::function<void(SaveTest&, EditorWindow&)> fill;
        std::string message;
    };
    const Case cases[] = {
        {"no description",
         [](SaveTest& t, EditorWindow& e) {
             t.FillNew(e);
             // Blanks alone count as no description.
             Text(e, EditShortDescription).ChangeValue("   ");
         },
         "Description or file missing"},
        {"link missing",
         [](SaveTest&, EditorWindow& e) {
             Text(e, EditShortDescription).ChangeValue("Le site");
             static_cast<wxChoice&>(e.Gadget(ComboCategory)).SetSelection(RowOfCategory("C901"));
             Text(e, EditLink).ChangeValue("  ");
         },
         "Link missing"},
        {"file too large",
         [](SaveTest& t, EditorWindow& e) {
             t.FillNew(e);
             // One byte over the limit. The file grows after its path was entered, so the size has
             // to be checked at the time of the save.
             std::ofstream(t.source, std::ios::binary) << std::string(MaxUploadBytes + 1, 'x');
         },
         "The file is larger than the limit of 1Mo"},
        {"file gone",
         [](SaveTest& t, EditorWindow& e) {
             t.FillNew(e);
             fs::remove(t.source);
         },
         "Unable To read the chosen file"},
    };
    // Opened once for all cases, so the request count after the loop covers every one of them.
    OpenOn({CannedAnswer(ListAnswer()), CannedAnswer(Accepted)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each pass, since one case enlarges the file and another removes it.
        std::ofstream(source, std::ios::binary) << "Debug";
        fakeUi->messages.clear();
        EditorWindow& editor = OpenEditor(ButtonNew);
        c.fill(*this, editor);
        PressSave(editor);
        ASSERT_EQ(fakeUi->messages.size(), 1u);
        EXPECT_EQ(fakeUi->messages[0].text, c.message);
        EXPECT_EQ(window->editor(), &editor);
        EXPECT_TRUE(session.state.busy);
        // The refused save leaves the editor open and the window busy. Both are undone here, or
        // the next pass could not press ButtonNew.
        editor.Discard();
        window->SetBusy(false);
        PumpEvents();
    }
    EXPECT_EQ(server->Served(1).size(), 1u) << "nothing is sent";
}

TEST_F(SaveTest, WithoutConnectionTheFormStaysAsTyped) {
    OpenOn({CannedAnswer(ListAnswer())});
    EditorWindow& editor = OpenEditor(ButtonNew);
    FillNew(editor);
    // Changed once the list is loaded, so the save is the first request that finds no listener.
    session.server.port = UnusedLoopbackPort();
    PressSave(editor);
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].text, "Unable To connect To the server\n" + ServerAddressText(session.server));
    ASSERT_EQ(window->editor(), &editor);
    EXPECT_EQ(FromWx(Text(editor, EditShortDescription).GetValue()), "Horloge <?analogique?>");
    EXPECT_TRUE(session.state.busy);
}

TEST_F(SaveTest, ClosingTheMainWindowAsksForATouchedEditor) {
    OpenOn({CannedAnswer(ListAnswer()), CannedAnswer(Accepted), CannedAnswer(ListAnswer())});
    EditorWindow& editor = OpenEditor(ButtonNew);
    // A new contribution counts as touched before anything is typed.
    ASSERT_TRUE(editor.Dirty());
    FillNew(editor);
    // The empty description makes the check refuse the form when Yes is answered further down.
    Text(editor, EditShortDescription).ChangeValue("");

    // Cancel: nothing closes.
    fakeUi->answers = {MessageAnswer::Cancel};
    window->Close();
    PumpEvents();
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(fakeUi->messages[0].text,
              "This contribution have not been saved yet. Do you want to save it now ?");
    ASSERT_EQ(window->editor(), &editor);
    EXPECT_FALSE(window->IsBeingDeleted());

    // Yes with a form that the check refuses: still nothing closes.
    fakeUi->answers = {MessageAnswer::Yes};
    window->Close();
    PumpEvents();
    // The question from the first close, the question from the second, and the refusal of the
    // check.
    ASSERT_EQ(fakeUi->messages.size(), 3u);
    EXPECT_EQ(fakeUi->messages[2].text, "Description or file missing");
    EXPECT_FALSE(window->IsBeingDeleted());

    // No: the program closes without sending anything.
    fakeUi->answers = {MessageAnswer::No};
    CloseWindow();
    // The opening list is still the sole request after three attempts to close.
    EXPECT_EQ(server->Served(1).size(), 1u);
    EXPECT_TRUE(fs::exists(session.preferences.FilePath));
}

TEST_F(SaveTest, AgainstTheRealServerANewContributionIsListedAndSomeoneElsesEditRefused) {
    ServerProcess real(ServerStart().Seeded());
    session.server.port = real.Port();
    session.preferences.User = "demo";
    session.preferences.Password = "demo";
    Open(LanguageEnglish);
    LoadFromServer();
    // The seeded server brings records of its own, so later counts are taken relative to this one.
    const int before = session.library.ContributionCount();

    EditorWindow& editor = OpenEditor(ButtonNew);
    FillNew(editor);
    PressSave(editor);
    WaitForIdle();
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].text, "Thank you For this contribution") << real.Log();
    EXPECT_EQ(session.library.ContributionCount(), before + 1);
    const std::string hostfile = session.selected.hostfile;
    // The upload's reload selects the new contribution's row, whose details show.
    const std::optional<long> row = window->contributionList().SelectedRow();
    ASSERT_TRUE(row.has_value());
    const std::optional<int> index = window->contributionList().RecordIndexOfRow(*row);
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(session.library.Contributions[static_cast<std::size_t>(*index)].hostfile, hostfile);
    EXPECT_EQ(FromWx(window->Gadget(MainGadget::DetailsTitle)->GetLabel()).rfind("Horloge analogique", 0), 0u);
    std::ifstream stored(real.FileDirectory() + "/" + hostfile, std::ios::binary);
    // The default-constructed second iterator marks the end of the stream, so the whole stored
    // file is read. It must equal the demo file byte for byte, CRLF and E9 included.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), "Debug \"\xE9t\xE9\"\r\n");
    EXPECT_TRUE(NoCopyLeft());

    // A contribution of someone else's, edited with a forged ownership: the server says no.
    window->SelectTopContribution();
    PumpEvents();
    SelectedContribution other;
    for (const Contribution& record : session.library.Contributions) {
        if (record.contributor != "demo") {
            CopyToSelected(record, other);
            break;
        }
    }
    // Stops the test if the loop found no record of another contributor; a single space stands for
    // a name not filled in.
    ASSERT_NE(other.xmlfile, " ");
    fakeUi->messages.clear();
    session.selected = other;
    window->SetBusy(true);
    EditorHooks hooks;
    // Built directly, with demo as the user and another contributor's record, so that the request
    // goes out and the 403 comes from the server. The hooks are left at their defaults, hence the
    // direct call to SaveContribution. The main window is the parent, and wxWidgets deletes child
    // windows with their parent.
    auto* forged = new EditorWindow(window, EditorMode::Edit, "demo", other, hooks);
    PumpEvents();
    Text(*forged, EditShortDescription).ChangeValue("Taken over");
    window->SaveContribution(*forged);
    PumpEvents();
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].text, "The server refused To save the contribution (status 403)");
    // The one extra record is the contribution created in the first half; the refused edit adds
    // none.
    EXPECT_EQ(session.library.ContributionCount(), before + 1);
}

}  // namespace
}  // namespace zqc::test
