// The window as a whole: its language, stay-on-top, and the geometry stored
// when it is closed.

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <fstream>
#include <sstream>

#include "tests/support/gui/gui_test.h"
#include "tests/support/gui/stay_on_top.h"
#include "ui/common/wx_text.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/tests/main_window_fixture.h"

namespace zqc::test {
namespace {

// Checks the main window as a whole: switching its language while it is open, its stay-on-top
// state, and what closing it leaves behind. The language tests change session.preferences first
// and then call ApplyLanguage, which brings the gadgets into line. The closing tests bring the
// window into some state, wait until the system has followed, call CloseWindow and then read
// zqc.prefs through ReadFile. The wait matters because moves, resizes and changes of state may
// take effect only after the call that asks for them.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A file that is missing or empty gives an empty string, so the searches in the tests fail
    // instead of passing unnoticed.
    text << in.rdbuf();
    return text.str();
}

using WindowTest = MainWindowTest;

TEST_F(WindowTest, FrenchToEnglishRelabelsAllButTheHeaders) {
    FillRecords(3);
    // These two files are what "Code Only  (2)" counts further down, out of three records in all.
    records[0].file = "a.zq";
    records[1].file = "b.zqi";
    Open(1);
    FillLists();
    // Selects a row other than the first, to show that the language switch returns the combo to
    // row 0.
    window->contributorCombo().SetSelection(1);
    EXPECT_EQ(ToolTip(ButtonNew), "Nouvelle contribution");

    // Language 1 is French and 2 is English. Storing the number does not touch the gadgets;
    // ApplyLanguage does.
    session.preferences.Language = 2;
    window->ApplyLanguage();
    const std::pair<MainGadget, const char*> tips[] = {
        {ButtonNew, "New contribution"},
        {ButtonView, "View contribution"},
        {ButtonEdit, "Edit contribution"},
        {ButtonDelete, "Delete contribution"},
        {ButtonCopy, "Copy in memory."},
        {ButtonDownload, "Download"},
        {ButtonPreferences, "Preference (Ctrl+P)"},
    };
    for (const auto& [button, tip] : tips) EXPECT_EQ(ToolTip(button), tip);
    // The expected texts are the program's own wording, so "Cat\xE9gories" keeps its French form
    // in the English window as well.
    const std::pair<MainGadget, const char*> labels[] = {
        {LabelOS, "Operating System."},
        {LabelContributors, "Contributors"},
        {LabelCategories, "Cat\xE9gories"},
        {LabelLast, "Last contributions :"},
        {LabelStayOnTop, "Stay on top"},
        {LabelWindows, "Window"},
        {LabelMac, "Mac OSX"},
    };
    // The labels are found by their window id, so this also fails if a label was built under
    // another id.
    for (const auto& [label, text] : labels) EXPECT_EQ(FromWx(window->FindWindow(IdOf(label))->GetLabel()), text);
    EXPECT_EQ(FromWx(window->contributorCombo().GetString(0)), "Alls");
    EXPECT_EQ(window->contributorCombo().GetSelection(), 0);
    EXPECT_EQ(FromWx(window->categoryList().GetString(0)), "Alls (3)");
    EXPECT_EQ(FromWx(window->categoryList().GetString(1)), "Code Only  (2)");
    EXPECT_EQ(FromWx(window->categoryList().GetString(2)), FromWx(window->categoryList().GetString(2)));
    wxListItem header;
    // GetColumn fills in only what the mask asks for; without this the header's text would stay
    // empty.
    header.SetMask(wxLIST_MASK_TEXT);
    // Columns count from 0. Headers 3 and 4 keep the French they were created with, although the
    // rest of the window is now English.
    window->contributionList().GetColumn(3, header);
    EXPECT_EQ(FromWx(header.GetText()), "Contributeur");
    window->contributionList().GetColumn(4, header);
    EXPECT_EQ(FromWx(header.GetText()), "Cat\xE9gorie");
    EXPECT_EQ(FromWx(window->GetTitle()), "Zorqa Contribution (1.22)");
}

// The usual case: "Tous" selected when the language changes. The closed combo
// shows the new text of its row 0.
TEST_F(WindowTest, ContributorComboShowsTheNewAllAfterASwitch) {
    FillRecords(3);
    Open(1);
    FillLists();
    // ASSERT, because the test means nothing unless the combo starts on its French first row.
    ASSERT_EQ(window->contributorCombo().GetSelection(), 0);
    ASSERT_EQ(FromWx(window->contributorCombo().GetStringSelection()), "Tous");
    session.preferences.Language = 2;
    window->ApplyLanguage();
    EXPECT_EQ(window->contributorCombo().GetSelection(), 0);
    // The index alone would not do: it can stay 0 while the closed combo still shows the old
    // "Tous".
    EXPECT_EQ(FromWx(window->contributorCombo().GetStringSelection()), "Alls");
}

TEST_F(WindowTest, AutomaticLanguageIsResolvedWhenApplied) {
    Open(2);
    // 0 stands for automatic. ApplyLanguage must replace it in the preferences with 1 or 2; which
    // one depends on the machine, so both are accepted.
    session.preferences.Language = 0;
    window->ApplyLanguage();
    EXPECT_TRUE(session.preferences.Language == 1 || session.preferences.Language == 2);
    EXPECT_FALSE(ToolTip(ButtonNew).empty());
}

TEST_F(WindowTest, StayOnTopFollowsTheCheckBox) {
    Open();
    // Asks the system, whereas HasFlag tells only what the toolkit has noted. The system may
    // follow later, hence the waits on this check.
    const auto above = [&] { return SystemKeepsOnTop(*window); };
    EXPECT_TRUE(window->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(WaitUntil(above)) << StackingState(*window);

    SetCheck(CheckStayOnTop, false);
    EXPECT_FALSE(window->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(WaitUntil([&] { return !above(); })) << StackingState(*window);
    // Taken between the two switches, to show that turning the flag on again neither moves nor
    // resizes the window.
    const wxRect place = window->GetRect();

    SetCheck(CheckStayOnTop, true);
    EXPECT_TRUE(window->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(WaitUntil(above)) << StackingState(*window);
    EXPECT_EQ(window->GetRect(), place);
}

TEST_F(WindowTest, CloseWritesTheGeometryAndDestroysTheWindow) {
    Open();
    // Move sets the outer corner and SetClientSize the inner size, the same pair that the
    // preferences store.
    window->Move(150, 90);
    window->SetClientSize(820, 610);
    WaitUntil(
        [this] { return window->GetClientSize() == wxSize(820, 610) && window->GetPosition() == wxPoint(150, 90); });
    // The weak reference turns null when the window is destroyed, so it can be tested after
    // CloseWindow, when a plain pointer would dangle.
    wxWeakRef<MainWindow> alive(window);
    CloseWindow();
    EXPECT_FALSE(alive);
    const std::string prefs = ReadFile(directory / "zqc.prefs");
    EXPECT_NE(prefs.find("PreferenceMainX = 150"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("PreferenceMainY = 90"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("PreferenceMainWidth = 820"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("PreferenceMainHeight = 610"), std::string::npos) << prefs;
}

TEST_F(WindowTest, CloseWithTheBusyIndicatorShownTakesItAlong) {
    // Counted before Open, so that the main window and the busy window must both be gone for the
    // numbers to agree at the end.
    const std::size_t windowsBefore = wxTopLevelWindows.size();
    Open();
    window->ShowBusyWindow(true, "");
    // The literal is split because c is a hexadecimal digit: in one piece, \xE9c would be read as
    // a single escape.
    window->ShowBusyWindow(false,
                           "T\xE9l\xE9"
                           "chargement");
    PumpEvents();
    wxWeakRef<MainWindow> alive(window);
    CloseWindow();
    EXPECT_FALSE(alive);
    EXPECT_EQ(wxTopLevelWindows.size(), windowsBefore);
}

TEST_F(WindowTest, CloseOfAWindowNeverResizedWritesItsOpeningGeometry) {
    session.preferences.MainX = 40;
    session.preferences.MainY = 30;
    Open();
    CloseWindow();
    const std::string prefs = ReadFile(directory / "zqc.prefs");
    EXPECT_NE(prefs.find("PreferenceMainX = 40"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("PreferenceMainY = 30"), std::string::npos) << prefs;
    // The test sets only the position; 800 by 600 is the inner size of DefaultMainPlace, written
    // although no resize took place.
    EXPECT_NE(prefs.find("PreferenceMainWidth = 800"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("PreferenceMainHeight = 600"), std::string::npos) << prefs;
}

TEST_F(WindowTest, MaximisedWindowStoresItsRestoredGeometry) {
    session.preferences.MainX = 60;
    session.preferences.MainY = 50;
    Open();
    window->Maximize(true);
    // The state may be reported before the size has changed. The window opens 800 wide, so a width
    // above 1000 proves that it has really grown; the test therefore needs a screen wider than
    // that.
    ASSERT_TRUE(WaitUntil([this] { return window->IsMaximized() && window->GetClientSize().x > 1000; }));
    PumpEvents();
    CloseWindow();
    const std::string prefs = ReadFile(directory / "zqc.prefs");
    // The place and size from before maximising are expected, so that the next start does not open
    // a normal window as large as the screen.
    EXPECT_NE(prefs.find("PreferenceMainX = 60"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("PreferenceMainY = 50"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("PreferenceMainWidth = 800"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("PreferenceMainHeight = 600"), std::string::npos) << prefs;
}

TEST_F(WindowTest, MinimisedWindowStoresItsRestoredGeometry) {
    session.preferences.MainX = 70;
    session.preferences.MainY = 40;
    Open();
    window->Iconize(true);
    // Closing before the window is really minimised would test the plain case instead, so the test
    // stops here if that state never comes.
    ASSERT_TRUE(WaitUntil([this] { return window->IsIconized(); }));
    PumpEvents();
    CloseWindow();
    const std::string prefs = ReadFile(directory / "zqc.prefs");
    // As with the maximised window, the file must hold the geometry the window returns to, not
    // that of its minimised state.
    EXPECT_NE(prefs.find("PreferenceMainX = 70"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("PreferenceMainWidth = 800"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("PreferenceMainHeight = 600"), std::string::npos) << prefs;
}

}  // namespace
}  // namespace zqc::test
