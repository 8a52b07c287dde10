// The preferences window that ButtonPreferences and Ctrl+P open: its place and
// gadgets, the directory requester, Save with its read-back and re-labelling,
// Cancel, a file that cannot be written and a password the store refuses.

#include <wx/clipbrd.h>
#include <wx/choice.h>
#include <wx/dataobj.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/password_store.h"
#include "tests/support/gui/gui_test.h"
#include "ui/common/look.h"
#include "ui/common/wx_text.h"
#include "ui/editor/window/editor_window.h"
#include "ui/main/main_texts.h"
#include "ui/main/window/tests/main_window_fixture.h"
#include "ui/preferences/preferences_texts.h"
#include "ui/preferences/window/preferences_window.h"
#include "ui/preferences/window/temp_dir_path.h"

namespace zqc::test {
namespace {

// Binary mode keeps the line ends as they are stored, which the searches for "\r\n" need. A
// missing file gives an empty string, the same as an empty one.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A secret store in memory; refusing, it keeps nothing and says so, as the
// platform's store does when no Secret Service runs.
class FakePasswordStore final : public PasswordStore {
public:
    // By default the store accepts passwords; passing true makes each Save refuse.
    explicit FakePasswordStore(bool refusing = false) : refusing_(refusing) {}
    std::optional<std::string> Load(const std::string& entry) override {
        const auto found = kept.find(entry);
        // An unknown entry gives an empty optional, which is different from an entry kept with an
        // empty password.
        if (found == kept.end()) return std::nullopt;
        return found->second;
    }
    PasswordKept Save(const std::string& entry, const std::string& password) override {
        // Attempts are counted before the refusal is decided, so saves at 0 means that the store
        // was never asked.
        ++saves;
        if (refusing_) return PasswordKept::InMemoryOnly;
        kept[entry] = password;
        return PasswordKept::InStore;
    }
    std::map<std::string, std::string> kept;
    int saves = 0;

private:
    bool refusing_;
};

// Installs services for the scope and puts the previous ones back.
class ScopedServices {
public:
    // Installing hands back the services that were in place, and they are held here for the
    // lifetime of the scope.
    explicit ScopedServices(std::unique_ptr<UiServices> services) : previous_(InstallUiServices(std::move(services))) {}
    // Putting the previous services back also releases the ones installed by this scope, so
    // references to those end here.
    ~ScopedServices() { InstallUiServices(std::move(previous_)); }
    // A copy would put the previous services back twice, so copying is ruled out.
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    std::unique_ptr<UiServices> previous_;
};

// The fake desktop services, and what the directory requester was asked.
class RecordingRequester final : public UiServices {
public:
    // The fake is borrowed and not owned. It has to outlive this object, which forwards every call
    // to it, so answers set on the fake and messages recorded there keep working.
    explicit RecordingRequester(FakeUiServices& fake) : fake_(fake) {}
    MessageAnswer ShowMessage(wxWindow* parent, const std::string& title, const std::string& text,
                              MessageButtons buttons) override {
        return fake_.ShowMessage(parent, title, text, buttons);
    }
    std::optional<std::string> ChooseFile(wxWindow* parent, const std::string& title, const std::string& start,
                                          const std::string& wildcard, const std::string& name) override {
        return fake_.ChooseFile(parent, title, start, wildcard, name);
    }
    std::optional<std::string> ChooseDirectory(wxWindow* parent, const std::string& title,
                                               const std::string& start) override {
        // The request is noted before the fake answers, so a cancelled one is recorded as well.
        requests.push_back({parent, title, start});
        return fake_.ChooseDirectory(parent, title, start);
    }
    bool SetClipboardText(const std::string& text) override { return fake_.SetClipboardText(text); }
    bool PasteIntoEditor(const std::string& handle) override { return fake_.PasteIntoEditor(handle); }
    bool OpenWebAddress(const std::string& address) override { return fake_.OpenWebAddress(address); }
    void RunOnGuiThread(std::function<void()> step) override { fake_.RunOnGuiThread(std::move(step)); }

    // The parent is held as a bare pointer that the test compares and does not use to reach the
    // window.
    struct Request {
        wxWindow* parent;
        std::string title;
        std::string start;
    };
    std::vector<Request> requests;

private:
    FakeUiServices& fake_;
};

class PreferencesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        FillRecords(3);
        // A place away from the corner lets the tests see that the preferences window is
        // positioned relative to the main one.
        session.preferences.MainX = 100;
        session.preferences.MainY = 120;
        session.preferences.User = "alice";
        session.preferences.Password = "pw";
        // The stored directory ends with a separator on purpose: the field shows it whole, while
        // the requester must start without it.
        session.preferences.TempDir = "/stored/downloads/";
        session.preferences.PostShow = 50;
        // The session holds a pointer to the member below, so passwords stay inside the test and
        // never reach the platform's own store.
        session.passwordStore = &store;
    }

    void OpenMain(std::int32_t language = LanguageFrench) {
        Open(language);
        FillLists();
        // A selected row enables the buttons that need one. Without it, finding ButtonDownload off
        // while busy would prove nothing.
        ClickRow(0);
    }

    // Presses ButtonPreferences and waits for the window to stand at its place.
    PreferencesWindow& OpenPreferences() {
        Click(ButtonPreferences);
        PreferencesWindow* preferences = window->preferencesWindow();
        EXPECT_NE(preferences, nullptr);
        // The preferences window stands 180 to the right of the main window's corner and 80 below
        // it. Waiting for that place also lets its frame arrive before a test measures anything.
        WaitUntilPlaced(*preferences, window->GetPosition() + wxPoint(180, 80));
        return *preferences;
    }

    void Press(PreferencesWindow& preferences, PreferencesWindowId button) {
        // The button is looked up inside the preferences window, where the fixture's Click
        // searches the main window.
        wxWindow* gadget = preferences.FindWindow(button);
        ASSERT_NE(gadget, nullptr);
        wxCommandEvent press(wxEVT_BUTTON, button);
        Send(*gadget, press);
    }

    std::string Label(MainGadget gadget) const { return FromWx(window->FindWindow(IdOf(gadget))->GetLabel()); }

    // The path is taken from the session at each call, so it follows a test that points the
    // preferences at another file.
    std::filesystem::path File() const { return session.preferences.FilePath; }

    // For a case that needs a main window opened afresh on a session of its own.
    void StartAgain() {
        // The two steps that the test framework runs around each test are called by hand here. The
        // fake services are a member and live through them, so their messages have to be cleared
        // separately.
        TearDown();
        SetUp();
        fakeUi->messages.clear();
    }

    FakePasswordStore store;
};

TEST_F(PreferencesTest, OpensBesideTheMainWindowOwnedByItAndBusy) {
    OpenMain();
    ASSERT_EQ(window->GetPosition(), wxPoint(100, 120));
    PreferencesWindow& preferences = OpenPreferences();

    EXPECT_EQ(preferences.GetPosition(), wxPoint(280, 200));
    EXPECT_EQ(preferences.GetClientSize(), wxSize(480, 300));
    EXPECT_EQ(preferences.content().GetRect(), wxRect(0, 0, 480, 300));
    EXPECT_EQ(preferences.GetParent(), window);
    EXPECT_EQ(FromWx(preferences.GetTitle()), "Preference");
    const long style = preferences.GetWindowStyleFlag();
    EXPECT_EQ(style & (wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX), 0);
    EXPECT_EQ(style & (wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT),
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT);
    EXPECT_EQ(preferences.GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(preferences.content().GetBackgroundColour(), *wxWHITE);

    EXPECT_TRUE(session.state.busy);
    for (MainGadget button : {ButtonNew, ButtonPreferences, ButtonDownload}) EXPECT_FALSE(Enabled(button));
    EXPECT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == &preferences.userField(); }));
}

// One row of the expected form: the gadget's id, its rectangle inside the content panel and its
// text in both languages.
struct ExpectedGadget {
    PreferencesWindowId id;
    int x, y, width, height;
    const char* french;  ///< the label or caption; null for fields
    const char* english;
};

// The rows stand in the order of creation, which the toolkit keeps as the order of the children.
// The split literal for "affichées" is needed because a hex escape takes every hex digit that
// follows, and the next letter is an e.
const ExpectedGadget Form[] = {
    {LabelPrefUser, 10, 30, 100, 22, "Utilisateur", "User"},
    {EditPrefUser, 180, 30, 250, 22, nullptr, nullptr},
    {LabelPrefPassword, 10, 60, 100, 22, "Mot de passe", "Password"},
    {EditPrefPassword, 180, 60, 250, 22, nullptr, nullptr},
    {LabelPrefTempDir, 10, 90, 150, 22, "Enregistrer sous", "Save as"},
    {EditTempDir, 180, 90, 250, 22, nullptr, nullptr},
    {ButtonChooseTempDir, 435, 90, 24, 22, "...", "..."},
    {LabelPrefLanguage, 10, 120, 150, 22, "Langue", "language"},
    {ComboLanguage, 180, 120, 250, 22, nullptr, nullptr},
    {LabelPrefPostShow, 10, 150, 150, 44, "Nombre de contributions affich\xE9" "es (0 : Tous)",
     "Total contributions posted (0 ; Alls)"},
    {EditPostShow, 180, 150, 80, 22, nullptr, nullptr},
    {ButtonPrefSave, 280, 250, 80, 22, "Enregistrer", "Save"},
    {ButtonPrefCancel, 380, 250, 80, 22, "Abandonner", "Cancel"},
};

TEST_F(PreferencesTest, GadgetsInCreationOrderAtTheirPlacesInEitherLanguage) {
    for (const std::int32_t language : {LanguageFrench, LanguageEnglish}) {
        SCOPED_TRACE(language);
        OpenMain(language);
        PreferencesWindow& preferences = OpenPreferences();
        const wxWindowList& children = preferences.content().GetChildren();
        // Equal sizes are asserted before the walk, so the child iterator cannot run past the end
        // while the table is read.
        ASSERT_EQ(children.size(), std::size(Form));
        auto child = children.begin();
        for (const ExpectedGadget& expected : Form) {
            wxWindow* gadget = *child++;
            // The offset from the first label names the failing gadget in the trace, as the raw
            // ids say little.
            SCOPED_TRACE(expected.id - LabelPrefUser);
            EXPECT_EQ(gadget->GetId(), expected.id);
            EXPECT_EQ(gadget->GetRect(), wxRect(expected.x, expected.y, expected.width, expected.height));
            EXPECT_EQ(gadget->GetFont(), FontNormal());
            // Fields have no caption to compare, so their checks end with the rectangle and the
            // font.
            if (expected.french == nullptr) continue;
            // The long label is wrapped: its blanks may have become line ends.
            std::string shown = FromWx(gadget->GetLabel());
            if (expected.id == LabelPrefPostShow) {
                // Exactly one line end means two lines, which fits this label's height of 44,
                // twice the 22 of the others.
                EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
                std::replace(shown.begin(), shown.end(), '\n', ' ');
            }
            EXPECT_EQ(shown, language == LanguageFrench ? expected.french : expected.english);
            // Buttons keep the look the system gives them, so the white background is asked of the
            // static texts alone.
            if (dynamic_cast<wxStaticText*>(gadget) != nullptr) {
                EXPECT_EQ(gadget->GetBackgroundColour(), *wxWHITE);
            }
        }
        // The second language gets a main window of its own, so its labels cannot be left over
        // from the first.
        StartAgain();
    }
}

// Real key presses are used, so the order is the one the toolkit follows and not just the order in
// the list of children.
TEST_F(PreferencesTest, TabWalksTheFieldsAndButtonsInTheirOrder) {
    OpenMain();
    PreferencesWindow& preferences = OpenPreferences();
    // Simulated keys go to whichever window is active, so this one must be raised and confirmed as
    // active before the first key.
    preferences.Raise();
    ASSERT_TRUE(WaitUntil([&] { return preferences.IsActive() && wxWindow::FindFocus() == &preferences.userField(); }));
    // Under GTK the drop-down list keeps the focus in an inner widget that the
    // toolkit names to nobody: no window of ours, in the active window, is it.
    const auto focused = [&]() -> int {
        const wxWindow* focus = wxWindow::FindFocus();
        // A missing focus is read as the drop-down list only while the window is active. If
        // another window took over, the answer is wxID_NONE and the step fails instead of passing
        // by chance.
        if (focus == nullptr) return preferences.IsActive() ? int{ComboLanguage} : int{wxID_NONE};
        return focus->GetId();
    };
    wxUIActionSimulator input;
    const auto walk = [&](int modifiers, std::initializer_list<PreferencesWindowId> order) {
        for (const PreferencesWindowId next : order) {
            // One key is sent at a time and its effect waited for, because the focus moves some
            // time after the key press.
            input.Char(WXK_TAB, modifiers);
            EXPECT_TRUE(WaitUntil([&] { return focused() == next; }, std::chrono::milliseconds(2000)))
                << "expected " << next - LabelPrefUser << ", focus on " << focused() - LabelPrefUser;
        }
    };
    // Eight presses go once round the form and end where they began, at the user field. Labels are
    // passed over.
    walk(wxMOD_NONE, {EditPrefPassword, EditTempDir, ButtonChooseTempDir, ComboLanguage, EditPostShow,
                      ButtonPrefSave, ButtonPrefCancel, EditPrefUser});
    // From the user field the first step back wraps to the Cancel button. The four steps after it
    // pass the drop-down list in the other direction.
    walk(wxMOD_SHIFT, {ButtonPrefCancel, ButtonPrefSave, EditPostShow, ComboLanguage, ButtonChooseTempDir});
}

TEST_F(PreferencesTest, FieldsShowThePreferencesInForce) {
    // Zero has to appear as the digit "0" and not as an empty field.
    session.preferences.PostShow = 0;
    OpenMain();
    PreferencesWindow& preferences = OpenPreferences();
    EXPECT_EQ(FromWx(preferences.userField().GetValue()), "alice");
    EXPECT_EQ(FromWx(preferences.passwordField().GetValue()), "pw");
    // The password field must carry the flag that hides its text, and the user field must not.
    EXPECT_NE(preferences.passwordField().GetWindowStyleFlag() & wxTE_PASSWORD, 0);
    EXPECT_EQ(preferences.userField().GetWindowStyleFlag() & wxTE_PASSWORD, 0);
    EXPECT_EQ(FromWx(preferences.tempDirField().GetValue()), "/stored/downloads/");
    EXPECT_EQ(FromWx(preferences.postShowField().GetValue()), "0");

    // A drop-down list that takes no typing.
    wxChoice& combo = preferences.languageCombo();
    // The items stand in the order of the language values, so the value 0, 1 or 2 is also the
    // index of its item.
    ASSERT_EQ(combo.GetCount(), 3u);
    EXPECT_EQ(FromWx(combo.GetString(0)), "Automatic (Window Only)");
    EXPECT_EQ(FromWx(combo.GetString(1)), "Fran\xE7" "ais");
    EXPECT_EQ(FromWx(combo.GetString(2)), "English");
    // The language in force, resolved when the main window was labelled.
    EXPECT_EQ(combo.GetSelection(), LanguageFrench);
}

TEST_F(PreferencesTest, LanguageSelectsItsItemOrNone) {
    OpenMain();
    // Values with an item select it. For 3 and -1 there is none, and the list must show no
    // selection rather than fall back to the first item.
    const struct {
        std::int32_t language;
        int selection;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, wxNOT_FOUND}, {-1, wxNOT_FOUND}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The value is set with the main window already open, so 0 reaches the preferences window
        // unresolved.
        session.preferences.Language = c.language;
        PreferencesWindow& preferences = OpenPreferences();
        EXPECT_EQ(preferences.languageCombo().GetSelection(), c.selection);
        // Cancel ends the busy state, without which the next round could not open the window
        // again.
        Press(preferences, ButtonPrefCancel);
    }
}

// Three ways into the field are tried: typed keys, a paste and a value set by code. Other
// characters are dropped each time and the digits keep their order.
TEST_F(PreferencesTest, ListLengthTakesDigitsOnlyTypedOrPasted) {
    OpenMain();
    PreferencesWindow& preferences = OpenPreferences();
    wxTextCtrl& field = preferences.postShowField();
    preferences.Raise();
    ASSERT_TRUE(WaitUntil([&] { return preferences.IsActive(); }));
    field.SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == &field; }));
    // The field starts with the stored 50. Selecting it all makes the first typed digit replace
    // it, so the result is 42 and not 5042.
    field.SelectAll();
    wxUIActionSimulator input;
    input.Text("4a-2 ");
    EXPECT_TRUE(WaitUntil([&] { return field.GetValue() == "42"; }, std::chrono::milliseconds(2000)))
        << FromWx(field.GetValue());

    // ChangeValue sends no text event, so the field is emptied without setting off the digit
    // filter.
    field.ChangeValue("");
    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard takes ownership of the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxTextDataObject("12a3"));
    wxTheClipboard->Close();
    field.Paste();
    PumpEvents();
    EXPECT_EQ(field.GetValue(), "123");

    // SetValue does send a text event, and the filter answers it by cutting "7x8" down to "78".
    field.SetValue("7x8");  // whatever reaches the field by any other way
    EXPECT_EQ(field.GetValue(), "78");
}

// One trailing separator is removed and no more: "/a//" becomes "/a/". A root such as "/" or
// "C:\\" stays whole, since without its separator it would name something else or nothing.
TEST(TempDirPath, RequesterStartsWithoutTheTrailingSeparatorButARootKeepsIt) {
    // The separators column lists the characters that count as one. That lets the rules for drive
    // letters be tested on any system.
    const struct {
        const char* stored;
        const char* separators;
        const char* start;
    } cases[] = {
        {"/home/u/Downloads/", "/", "/home/u/Downloads"},
        {"/home/u/Downloads", "/", "/home/u/Downloads"},
        {"/", "/", "/"},
        {"", "/", ""},
        {"/a//", "/", "/a/"},
        {"D:\\Downloads\\", "\\/", "D:\\Downloads"},
        {"D:\\Downloads/", "\\/", "D:\\Downloads"},
        {"C:\\", "\\/", "C:\\"},
        {"C:/", "\\/", "C:/"},
        {"\\", "\\/", "\\"},
        {"D:\\Downloads\\", "/", "D:\\Downloads\\"},  // "\\" is no separator on this system
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RequesterStartDirectory(c.stored, c.separators), c.start) << c.stored << " " << c.separators;
    }
}

// Any listed separator at the end is enough, so "D:/x/" stays as it is although the preferred one
// is the backslash. Where "/" is the only one, "/tmp/a\\" ends in an ordinary character and gains
// a "/".
TEST(TempDirPath, ChosenDirectoryEndsWithASeparator) {
    const struct {
        const char* chosen;
        char separator;
        const char* separators;
        const char* result;
    } cases[] = {
        {"/tmp/x", '/', "/", "/tmp/x/"},   {"/tmp/x/", '/', "/", "/tmp/x/"},
        {"/", '/', "/", "/"},              {"D:\\Downloads", '\\', "\\/", "D:\\Downloads\\"},
        {"C:\\", '\\', "\\/", "C:\\"},     {"D:/x/", '\\', "\\/", "D:/x/"},
        {"/tmp/a\\", '/', "/", "/tmp/a\\/"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithTrailingSeparator(c.chosen, c.separator, c.separators), c.result);
}

TEST_F(PreferencesTest, DirectoryRequesterStartsAtTheStoredDirectoryAndAddsTheSeparator) {
    auto owned = std::make_unique<RecordingRequester>(*fakeUi);
    RecordingRequester& requester = *owned;
    const ScopedServices recording(std::move(owned));
    OpenMain(LanguageEnglish);
    PreferencesWindow& preferences = OpenPreferences();
    preferences.tempDirField().ChangeValue("/typed/by/hand");

    // The system's own separator is added; either separator already there stays.
    const std::string separator(1, static_cast<char>(wxFileName::GetPathSeparator()));
    const struct {
        std::optional<std::string> chosen;
        std::string shown;
    } cases[] = {
        {"/chosen/dir", "/chosen/dir" + separator},
        {"/chosen/other/", "/chosen/other/"},
        {std::nullopt, "/chosen/other/"},  // cancelled: the field keeps what it held
    };
    for (const auto& c : cases) {
        fakeUi->chosenDirectory = c.chosen;
        Press(preferences, ButtonChooseTempDir);
        EXPECT_EQ(FromWx(preferences.tempDirField().GetValue()), c.shown);
    }
    ASSERT_EQ(requester.requests.size(), 3u);
    for (const RecordingRequester::Request& request : requester.requests) {
        EXPECT_EQ(request.parent, &preferences);
        EXPECT_EQ(request.title, "Temp path directory");
        EXPECT_EQ(request.start, "/stored/downloads");
    }
    EXPECT_FALSE(std::filesystem::exists(File()));  // nothing is written before Save
}

// Save runs a chain: the file is written, the password goes to the store, both are read back into
// the session, the main window is labelled in the new language and the busy state ends.
TEST_F(PreferencesTest, SaveWritesReadsBackRelabelsAndEndsTheBusyState) {
    OpenMain(LanguageFrench);
    ASSERT_EQ(Label(LabelContributors), "Contributeurs");
    // Kept in memory since start-up, unlike the file: Save brings back the stored ones.
    session.preferences.ViewCodeX = 77;
    session.preferences.ViewCodeWidth = 640;
    // The path is noted because it is not one of the values in the file, and the read-back must
    // leave it as it was.
    const std::string filePath = session.preferences.FilePath;

    PreferencesWindow& preferences = OpenPreferences();
    // The weak reference turns null when the window is really deleted. That happens later than the
    // moment the main window stops knowing it.
    const wxWeakRef<wxWindow> alive(&preferences);
    preferences.userField().ChangeValue(ToWx("B\xE9" "a"));
    preferences.passwordField().ChangeValue("new secret");
    preferences.tempDirField().ChangeValue("/typed/dir");
    preferences.postShowField().ChangeValue("25");
    preferences.languageCombo().SetSelection(LanguageEnglish);
    Press(preferences, ButtonPrefSave);

    const std::string bytes = ReadFile(File());
    // Each line is matched with its line end, so a longer value does not pass. The password's line
    // must be there with nothing after the equals sign.
    for (const char* line : {"[General]\r\n", "PreferenceTempDir = /typed/dir\r\n", "PreferenceLanguage = 2\r\n",
                             "PreferencePostShow = 25\r\n", "[Contributor]\r\n", "PreferenceUser = B\xE9" "a\r\n",
                             "PreferencePassword = \r\n"}) {
        EXPECT_NE(bytes.find(line), std::string::npos) << line << " in\n" << bytes;
    }
    EXPECT_EQ(bytes.find("new secret"), std::string::npos);
    ASSERT_EQ(store.kept.size(), 1u);
    // The password is found in the store and, by the check above, nowhere in the file.
    EXPECT_EQ(store.kept.begin()->second, "new secret");

    EXPECT_EQ(window->preferencesWindow(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return !alive; }));
    const Preferences& now = session.preferences;
    EXPECT_EQ(now.User, "B\xE9" "a");
    EXPECT_EQ(now.Password, "new secret");
    EXPECT_EQ(now.TempDir, "/typed/dir");
    EXPECT_EQ(now.PostShow, 25);
    EXPECT_EQ(now.Language, LanguageEnglish);
    // No file existed before this Save, so the values read back are 0 and 500 and not the 77 and
    // 640 held in memory.
    EXPECT_EQ(now.ViewCodeX, 0);
    EXPECT_EQ(now.ViewCodeWidth, 500);
    EXPECT_EQ(now.FilePath, filePath);

    EXPECT_EQ(CurrentLanguage(), LanguageEnglish);
    EXPECT_EQ(Label(LabelContributors), "Contributors");
    // The tool tips change with the labels, so both are checked after the new language is applied.
    EXPECT_EQ(ToolTip(ButtonNew), "New contribution");
    EXPECT_FALSE(session.state.busy);
    EXPECT_TRUE(Enabled(ButtonPreferences));
    EXPECT_TRUE(Enabled(ButtonNew));
    EXPECT_TRUE(fakeUi->messages.empty());

    // Reopened, it shows what was stored.
    PreferencesWindow& again = OpenPreferences();
    EXPECT_EQ(FromWx(again.userField().GetValue()), "B\xE9" "a");
    EXPECT_EQ(FromWx(again.tempDirField().GetValue()), "/typed/dir");
    EXPECT_EQ(FromWx(again.postShowField().GetValue()), "25");
    EXPECT_EQ(again.languageCombo().GetSelection(), LanguageEnglish);
    EXPECT_EQ(FromWx(again.FindWindow(LabelPrefUser)->GetLabel()), "User");
}

// Whether a contribution may be edited depends on the user's name. A Save that changes the name
// must decide it anew for the row already selected, without another click.
TEST_F(PreferencesTest, SaveTestsOwnershipAgainWithTheNewUser) {
    // The name has to be set before OpenMain, since the click on the row there is what first
    // decides the ownership.
    session.preferences.User = "someone";
    OpenMain();
    ASSERT_FALSE(Enabled(ButtonEdit));  // the top row is alice's
    PreferencesWindow& preferences = OpenPreferences();
    preferences.userField().ChangeValue("alice");
    Press(preferences, ButtonPrefSave);
    EXPECT_TRUE(Enabled(ButtonEdit));
    EXPECT_TRUE(Enabled(ButtonDelete));
}

TEST_F(PreferencesTest, AutomaticIsWrittenAsZeroAndResolvedAgain) {
    OpenMain(LanguageEnglish);
    PreferencesWindow& preferences = OpenPreferences();
    // The file keeps the 0 for automatic, while the session receives the language it resolves to.
    // The two differ on purpose, so that a later start can resolve it again.
    preferences.languageCombo().SetSelection(LanguageAutomatic);
    preferences.postShowField().ChangeValue("");  // an empty length is written as 0, all contributions
    Press(preferences, ButtonPrefSave);

    const std::string bytes = ReadFile(File());
    EXPECT_NE(bytes.find("PreferenceLanguage = 0\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("PreferencePostShow = 0\r\n"), std::string::npos) << bytes;
    const std::int32_t resolved = session.preferences.Language;
    // Which language comes out depends on the system that runs the test, so either is accepted and
    // the checks below follow the result.
    EXPECT_TRUE(resolved == LanguageFrench || resolved == LanguageEnglish) << resolved;
    EXPECT_EQ(CurrentLanguage(), resolved);
    EXPECT_EQ(Label(LabelContributors), resolved == LanguageFrench ? "Contributeurs" : "Contributors");
    // The reopened window selects the resolved language and not the automatic item, as it shows
    // what is in force.
    EXPECT_EQ(OpenPreferences().languageCombo().GetSelection(), resolved);
}

TEST_F(PreferencesTest, WithNoLanguageSelectedSaveKeepsTheValueInForce) {
    OpenMain(LanguageEnglish);
    // The value is set after the main window was labelled, so it stands in the session without
    // passing through ApplyLanguage.
    session.preferences.Language = 7;  // as read from a file, unchecked
    PreferencesWindow& preferences = OpenPreferences();
    ASSERT_EQ(preferences.languageCombo().GetSelection(), wxNOT_FOUND);
    Press(preferences, ButtonPrefSave);
    // The missing selection is -1 in the toolkit, and that number must not reach the file. The 7
    // is written back instead.
    EXPECT_NE(ReadFile(File()).find("PreferenceLanguage = 7\r\n"), std::string::npos) << ReadFile(File());
}

// Both ways out must leave the file, the store, the session and the labels untouched, and must end
// the busy state.
TEST_F(PreferencesTest, CancelAndTheCloseBoxWriteNothing) {
    OpenMain();
    // The two rounds share one main window, so the second also shows that the first left it able
    // to open the preferences again.
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        PreferencesWindow& preferences = OpenPreferences();
        const wxWeakRef<wxWindow> alive(&preferences);
        preferences.userField().ChangeValue("bob");
        preferences.languageCombo().SetSelection(LanguageEnglish);
        if (closeBox) {
            // Close sends the event that the title bar's button sends, without going through
            // Cancel.
            preferences.Close();
            PumpEvents();
        } else {
            Press(preferences, ButtonPrefCancel);
        }
        EXPECT_EQ(window->preferencesWindow(), nullptr);
        EXPECT_TRUE(WaitUntil([&] { return !alive; }));
        EXPECT_FALSE(std::filesystem::exists(File()));
        EXPECT_EQ(store.saves, 0);
        EXPECT_EQ(session.preferences.User, "alice");
        EXPECT_EQ(Label(LabelContributors), "Contributeurs");
        EXPECT_FALSE(session.state.busy);
        EXPECT_TRUE(Enabled(ButtonPreferences));
    }
}

// When the file cannot be written, Save stops at that first step. The window stays open with
// everything typed, and no later step has run.
TEST_F(PreferencesTest, AFileThatCannotBeWrittenIsToldAndTheWindowKeepsWhatWasTyped) {
    const struct {
        const char* name;
        // Each function prepares an obstacle in the test's directory and returns the path that
        // runs into it. Neither relies on permissions, so the cases also fail as intended for a
        // user whom permissions do not stop.
        std::function<std::filesystem::path(const std::filesystem::path&)> make;
    } cases[] = {
        {"a directory in place of the file",
         [](const std::filesystem::path& dir) {
             std::filesystem::create_directories(dir / "zqc.prefs");
             return dir / "zqc.prefs";
         }},
        {"a parent that is a regular file",
         [](const std::filesystem::path& dir) {
             // The temporary stream is closed at the end of this statement, so the file is
             // complete before the path through it is used.
             std::ofstream(dir / "plain") << "x";
             return dir / "plain" / "zqc.prefs";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp resets the path, so it has to be set again in every round, and before the main
        // window opens.
        session.preferences.FilePath = c.make(directory).string();
        OpenMain(LanguageEnglish);
        PreferencesWindow& preferences = OpenPreferences();
        preferences.userField().ChangeValue("bob");
        preferences.passwordField().ChangeValue("other");
        preferences.languageCombo().SetSelection(LanguageFrench);
        Press(preferences, ButtonPrefSave);

        ASSERT_EQ(fakeUi->messages.size(), 1u);
        EXPECT_EQ(fakeUi->messages[0].title, "Error");
        // The message must name the file, and the path is the part that is checked, so its wording
        // is free to change.
        EXPECT_NE(fakeUi->messages[0].text.find(session.preferences.FilePath), std::string::npos)
            << fakeUi->messages[0].text;
        EXPECT_EQ(fakeUi->messages[0].buttons, MessageButtons::Ok);

        ASSERT_EQ(window->preferencesWindow(), &preferences);
        // A window that was about to be destroyed would disappear here, so the checks after this
        // line show that it really stays.
        PumpEvents();
        EXPECT_TRUE(preferences.IsShown());
        EXPECT_EQ(FromWx(preferences.userField().GetValue()), "bob");
        EXPECT_EQ(FromWx(preferences.passwordField().GetValue()), "other");
        EXPECT_EQ(preferences.languageCombo().GetSelection(), LanguageFrench);
        // Nothing else happened: no read-back, no new language, the store untouched.
        EXPECT_EQ(session.preferences.User, "alice");
        EXPECT_EQ(session.preferences.Password, "pw");
        EXPECT_EQ(CurrentLanguage(), LanguageEnglish);
        // The store is asked after the file is written. A failed write therefore cannot leave a
        // new password beside old preferences.
        EXPECT_EQ(store.saves, 0);
        EXPECT_TRUE(session.state.busy);

        // The user can still give up.
        Press(preferences, ButtonPrefCancel);
        EXPECT_FALSE(session.state.busy);
        // This also removes the directory with its obstacle, so the next case starts from an empty
        // one.
        StartAgain();
    }
}

// A refused password does not undo the Save: the file is written, the window closes and the
// password serves for this run. The user is told so in one message.
TEST_F(PreferencesTest, APasswordTheStoreRefusesIsToldAndStaysInForce) {
    FakePasswordStore refusing(true);
    session.passwordStore = &refusing;
    OpenMain(LanguageFrench);
    PreferencesWindow& preferences = OpenPreferences();
    preferences.passwordField().ChangeValue("run only");
    preferences.languageCombo().SetSelection(LanguageEnglish);
    // Both start at the opposite of what is expected, so the checks fail if no message is shown at
    // all.
    std::int32_t languageWhileShown = -1;
    bool busyWhileShown = true;
    // The callback runs while the message is up and notes the state at that moment, which could
    // not be told afterwards.
    fakeUi->onMessage = [&](const ShownMessage&) {
        languageWhileShown = CurrentLanguage();
        busyWhileShown = session.state.busy;
    };
    Press(preferences, ButtonPrefSave);

    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].title, "Information");
    // The English text is expected although the window was opened in French, because English was
    // selected before the Save.
    EXPECT_EQ(fakeUi->messages[0].text, PreferencesTexts::PasswordKeptForThisRun.english);
    // The box speaks the language just saved, once the main window has it.
    EXPECT_EQ(languageWhileShown, LanguageEnglish);
    EXPECT_FALSE(busyWhileShown);

    // The refusal must not make the password fall back into the file as plain text.
    EXPECT_EQ(ReadFile(File()).find("run only"), std::string::npos);
    EXPECT_EQ(session.preferences.Password, "run only");
    EXPECT_EQ(window->preferencesWindow(), nullptr);
    // The next window, and so the next Save, still carries it.
    EXPECT_EQ(FromWx(OpenPreferences().passwordField().GetValue()), "run only");
}

TEST_F(PreferencesTest, TheProgramsOwnStoreKeepsARefusedPasswordForTheRun) {
    // The store of the program, over a secret store that cannot be reached.
    SecretStoreWithMemoryFallback fallback(
        [](const std::string&) { return platform::SecretLookup{platform::SecretStoreStatus::Unavailable, {}}; },
        [](const std::string&, const std::string&) { return platform::SecretStoreStatus::Unavailable; });
    // Both functions of this store report that the secret store is unavailable, so the password
    // can be found again in the store's own memory and nowhere else.
    session.passwordStore = &fallback;
    OpenMain(LanguageEnglish);
    PreferencesWindow& preferences = OpenPreferences();
    preferences.passwordField().ChangeValue("memory");
    Press(preferences, ButtonPrefSave);
    // The one message shows that the program's store reports the refusal in the same way as the
    // fake does.
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(session.preferences.Password, "memory");
    // A later read of the file (a Save with the window's texts) finds it too.
    ReadPreferences(session.preferences, fallback);
    EXPECT_EQ(session.preferences.Password, "memory");
}

// The first press opens the window and makes the main one busy. The second arrives while busy and
// must leave the same window in place, with no second one beside it.
TEST_F(PreferencesTest, CtrlPOpensItOnceWhileBusy) {
    OpenMain();
    // The key event is put together by hand and sent to the main window, so the test needs neither
    // the keyboard nor the focus.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = 'P';
    key.m_controlDown = true;
    Send(*window, key);
    PreferencesWindow* first = window->preferencesWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(session.state.busy);
    wxKeyEvent again(key);
    Send(*window, again);
    EXPECT_EQ(window->preferencesWindow(), first);
}

// Opening while a preferences window still stands discards it and what was typed in it. The new
// one is filled from the session again.
TEST_F(PreferencesTest, OpeningAgainReplacesTheOpenWindowWithAFreshOne) {
    OpenMain();
    PreferencesWindow& first = OpenPreferences();
    const wxWeakRef<wxWindow> firstAlive(&first);
    first.userField().ChangeValue("typed, not saved");
    // While busy the main window opens no second one, as with Ctrl+P, so the state has to be
    // lifted to reach the replacement.
    window->SetBusy(false);  // as a reload does while the window is open
    PreferencesWindow& second = OpenPreferences();
    EXPECT_NE(&second, &first);
    // The first window has to be deleted for good and not merely hidden behind the second.
    EXPECT_TRUE(WaitUntil([&] { return !firstAlive; }));
    EXPECT_EQ(FromWx(second.userField().GetValue()), "alice");
    EXPECT_TRUE(session.state.busy);
    Press(second, ButtonPrefCancel);
    // Cancelling the second window ends the busy state, so nothing of the replaced one holds on to
    // it.
    EXPECT_FALSE(session.state.busy);
    EXPECT_FALSE(std::filesystem::exists(File()));
}

// Labelling the main window in another language closes the preferences window as Cancel would: the
// typed name is lost, no question is put and nothing is written.
TEST_F(PreferencesTest, ANewLanguageClosesAnOpenWindowWithoutAsking) {
    OpenMain();
    PreferencesWindow& preferences = OpenPreferences();
    const wxWeakRef<wxWindow> alive(&preferences);
    preferences.userField().ChangeValue("bob");
    session.preferences.Language = LanguageEnglish;
    window->ApplyLanguage();
    EXPECT_EQ(window->preferencesWindow(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return !alive; }));
    EXPECT_TRUE(fakeUi->messages.empty());
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_EQ(session.preferences.User, "alice");
}

// A reload has ended the busy state while a touched editor was open: the
// language switch asks the editor's question before it closes anything.
TEST_F(PreferencesTest, ASaveAsksATouchedEditorFirst) {
    for (const auto& [answer, kept] : {std::pair{MessageAnswer::Cancel, true}, std::pair{MessageAnswer::No, false}}) {
        SCOPED_TRACE(kept ? "cancel" : "no");
        OpenMain();
        Click(ButtonNew);
        ASSERT_NE(window->editor(), nullptr);
        const wxWeakRef<EditorWindow> editor(window->editor());
        PumpEvents();
        static_cast<wxTextCtrl&>(editor->Gadget(EditTags)).ChangeValue("typed");
        ASSERT_TRUE(WaitUntil([&] { return editor->Dirty(); }));
        window->SetBusy(false);

        PreferencesWindow& preferences = OpenPreferences();
        preferences.languageCombo().SetSelection(LanguageEnglish);
        fakeUi->messages.clear();
        fakeUi->answers = {answer};
        Press(preferences, ButtonPrefSave);
        PumpEvents();

        ASSERT_GE(fakeUi->messages.size(), 1u);
        EXPECT_EQ(fakeUi->messages[0].buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(fakeUi->messages[0].text,
                  "Cette contribution n'est pas sauv\xE9. Voulez vous faire une sauvegarde?");
        EXPECT_EQ(session.preferences.Language, LanguageEnglish);
        if (kept) {
            ASSERT_EQ(window->editor(), editor.get());
            EXPECT_EQ(FromWx(static_cast<wxTextCtrl&>(editor->Gadget(EditTags)).GetValue()), "typed");
        } else {
            EXPECT_EQ(window->editor(), nullptr);
            EXPECT_TRUE(WaitUntil([&] { return !editor; }));
        }
        StartAgain();
    }
}

}  // namespace
}  // namespace zqc::test
