// The selected contribution, the toolbar's enabled state and the busy state.

#include <wx/uiaction.h>

#include "core/common_texts.h"
#include "tests/support/gui/gui_test.h"
#include "ui/main/main_texts.h"
#include "ui/main/window/contribution_list_view.h"
#include "tests/support/loopback_server.h"
#include "ui/editor/window/editor_window.h"
#include "ui/main/window/tests/main_window_fixture.h"
#include "ui/preferences/window/preferences_window.h"
#include "ui/viewer/window/viewer_window.h"

namespace zqc::test {
namespace {

// Drives the main window through its list, toolbar and keyboard, and checks how the selected row,
// the details, the button states and the busy flag move together. The fixture fills ten records
// and the lists; a test then changes a record or a setting, clicks a row or sends an event, and
// reads the result from the shared session and from the widgets. Most steps call the window or
// send it events directly, while the tests named Real use simulated mouse and keyboard input. The
// window has to be open and its lists filled before a row can be clicked, which is why the setup
// does both.
constexpr MainGadget ActionButtons[] = {ButtonNew,  ButtonView,     ButtonEdit,       ButtonDelete,
                                        ButtonCopy, ButtonDownload, ButtonPreferences};

class SelectionTest : public MainWindowTest {
protected:
    // The user and password are set before the window opens. They match the owner of the filled
    // records, since tests that leave the owner alone expect Edit and Delete to be enabled.
    void SetUp() override {
        MainWindowTest::SetUp();
        FillRecords(10);
        session.preferences.User = "alice";
        session.preferences.Password = "pw";
        Open();
        FillLists();
    }
    // Row of record index (rows are newest first).
    static long RowOf(int record) { return 9 - record; }
    // A change made through this reference needs no refill: the tests edit a record and the next
    // ClickRow already works with the new values.
    RecordText& Record(int index) { return records[static_cast<std::size_t>(index)]; }
};

TEST_F(SelectionTest, ViewAndCopyFollowTheFileExtension) {
    struct Case {
        const char* file;
        bool enabled;
    };
    // The extension is compared without regard to case, so a.Zip is refused like a.zip. A name
    // without an extension is refused as well, and in dir.d/file the dot belongs to the directory,
    // so that name counts as having none.
    const Case cases[] = {
        {"a.zip", false}, {"a.Zip", false}, {"a.ZIP", false},      {"a.pdf", false}, {"a.chm", false}, {"a.ChM", false},
        {"", false},      {"noext", false}, {"dir.d/file", false}, {"a.zq", true},   {"a.txt", true},  {"a.ZQI", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Record(5).file = c.file;
        // The same row, 9 - 5 = 4, is clicked in every round, so the rule has to be worked out
        // again even when the row was already selected.
        ClickRow(RowOf(5));
        EXPECT_EQ(Enabled(ButtonView), c.enabled);
        EXPECT_EQ(Enabled(ButtonCopy), c.enabled);
        EXPECT_EQ(ToolTip(ButtonCopy),
                  c.enabled ? MainTexts::ButtonCopyTipCopyable.french : MainTexts::ButtonCopyTipNotCopyable.french);
        // New, Download and Preferences don't depend on the extension and must stay enabled in the
        // refused cases too.
        EXPECT_TRUE(Enabled(ButtonNew));
        EXPECT_TRUE(Enabled(ButtonDownload));
        EXPECT_TRUE(Enabled(ButtonPreferences));
    }
}

TEST_F(SelectionTest, EditAndDeleteNeedTheExactOwner) {
    struct Case {
        const char* contributor;
        const char* password;
        bool owned;
    };
    // Both name and password have to match exactly, including case: Alice/pw and alice/PW each
    // differ from alice/pw in case alone and are still not the owner.
    const Case cases[] = {{"alice", "pw", true},
                          {"Alice", "pw", false},
                          {"alice", "PW", false},
                          {"alice", "", false},
                          {"bob", "pw", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.contributor << "/" << c.password);
        Record(2).contributor = c.contributor;
        Record(2).password = c.password;
        ClickRow(RowOf(2));
        EXPECT_EQ(Enabled(ButtonEdit), c.owned);
        EXPECT_EQ(Enabled(ButtonDelete), c.owned);
    }
    // Two empty texts are equal: no user, no password, a record without either.
    session.preferences.User.clear();
    session.preferences.Password.clear();
    Record(2).contributor.clear();
    Record(2).password.clear();
    ClickRow(RowOf(2));
    EXPECT_TRUE(Enabled(ButtonEdit));
}

TEST_F(SelectionTest, SelectionCopiesTheRecordAndKeepsItsIndexAndExtension) {
    Record(4).file = "Tool.Zq";
    Record(4).category = "C032";  // XML
    ClickRow(RowOf(4));
    // The state holds the record index and not the row: record 4 stands in row 9 - 4 = 5, so
    // storing the row would give 5 here.
    EXPECT_EQ(session.state.selectedIndex, 4);
    // The extension is kept in upper case and without its dot, so Tool.Zq gives ZQ.
    EXPECT_EQ(session.state.selectedExtension, "ZQ");
    EXPECT_EQ(session.selected.sdescription, "Short 4");
    // The selected copy carries the category's name in place of the code C032 that the record
    // holds.
    EXPECT_EQ(session.selected.category, "XML");
    EXPECT_EQ(session.selected.date, "1300000004");
}

TEST_F(SelectionTest, WithoutSelectedRowNothingChanges) {
    // A zip owned by bob keeps View and Edit disabled from the first click on, so the later checks
    // would notice a call that wrongly enabled them.
    Record(3).file = "a.zip";
    Record(3).contributor = "bob";
    ClickRow(RowOf(3));
    ContributionListView& list = window->contributionList();
    // State 0 under the selected mask clears just the selection flag of the row and leaves its
    // other flags, such as focus, as they were.
    list.SetItemState(RowOf(3), 0, wxLIST_STATE_SELECTED);
    ASSERT_FALSE(list.SelectedRow().has_value());
    // With no row to read, the call has to leave the earlier index and details in place instead of
    // clearing them.
    window->SelectContribution();
    EXPECT_EQ(session.state.selectedIndex, 3);
    EXPECT_EQ(session.selected.sdescription, "Short 3");
    EXPECT_FALSE(Enabled(ButtonView));
    EXPECT_FALSE(Enabled(ButtonEdit));
    // The same after a refill and with an empty list.
    window->FillContributionList(CategoryRowAll);
    window->SelectContribution();
    // This value empties the list for the next fill; setting it back to 0 further down brings the
    // rows back so that row 6 can be clicked again.
    session.preferences.PostShow = -1;
    window->FillContributionList(CategoryRowAll);
    EXPECT_EQ(session.state.selectedIndex, 3);
    EXPECT_EQ(session.selected.sdescription, "Short 3");
    EXPECT_FALSE(Enabled(ButtonView));
    EXPECT_FALSE(Enabled(ButtonEdit));
    // Ending a job with no row selected enables only the buttons that need no
    // row; the others wait for a selection (and refuse by themselves too).
    window->SetBusy(false);
    EXPECT_EQ(session.state.selectedIndex, 3);
    for (MainGadget button : ActionButtons) {
        EXPECT_EQ(Enabled(button), button == ButtonNew || button == ButtonPreferences) << button;
    }
    session.preferences.PostShow = 0;
    window->FillContributionList(CategoryRowAll);
    ClickRow(RowOf(3));
    EXPECT_TRUE(Enabled(ButtonDownload));
    EXPECT_FALSE(Enabled(ButtonView));  // a.zip
    EXPECT_FALSE(Enabled(ButtonEdit));  // bob's
}

TEST_F(SelectionTest, RowButtonsFollowTheSelection) {
    ClickRow(RowOf(4));
    for (MainGadget button : ActionButtons) EXPECT_TRUE(Enabled(button)) << button;
    // A refill takes the selection away, and with it the five row buttons.
    SetCheck(CheckLinux, true);
    for (MainGadget button : ActionButtons) {
        EXPECT_EQ(Enabled(button), button == ButtonNew || button == ButtonPreferences) << button;
    }
    // Row 5 still means record 4 here because the Linux filter keeps all ten records; RowOf would
    // be wrong for a shortened list.
    ClickRow(RowOf(4));
    EXPECT_TRUE(Enabled(ButtonEdit));
    // So does a row that the user deselects.
    ContributionListView& list = window->contributionList();
    // The flag is cleared first and the event is then sent by hand, so that the handler finds no
    // selected row when it runs.
    list.SetItemState(RowOf(4), 0, wxLIST_STATE_SELECTED);
    wxListEvent event(wxEVT_LIST_ITEM_DESELECTED, IdOf(ListContributions));
    event.m_itemIndex = RowOf(4);
    Send(list, event);
    EXPECT_FALSE(Enabled(ButtonDownload));
    EXPECT_FALSE(Enabled(ButtonDelete));
    EXPECT_TRUE(Enabled(ButtonNew));
}

TEST_F(SelectionTest, WhileBusyClicksChangeTheDetailsButNotTheButtons) {
    Record(1).file = "a.zq";
    Record(6).file = "b.zip";
    ClickRow(RowOf(1));
    window->SetBusy(true);
    for (MainGadget button : ActionButtons) EXPECT_FALSE(Enabled(button)) << button;
    // Busy blocks the toolbar actions, while reloading, browsing the list and the filters stay
    // usable.
    EXPECT_TRUE(Enabled(ButtonReload));
    EXPECT_TRUE(Enabled(ListContributions));
    EXPECT_TRUE(Enabled(CheckStayOnTop));
    EXPECT_TRUE(Enabled(ComboContributor));

    ClickRow(RowOf(6));
    EXPECT_EQ(session.selected.sdescription, "Short 6");
    EXPECT_EQ(DetailsTitleText(), "Short 6 (Window - Linux - Mac)");
    EXPECT_EQ(session.state.selectedExtension, "ZIP");
    for (MainGadget button : ActionButtons) EXPECT_FALSE(Enabled(button)) << button;

    // The buttons are worked out from the row selected now and not from the one selected when the
    // job began: record 1 is a.zq and would enable View, but record 6 is b.zip and must not.
    window->SetBusy(false);
    EXPECT_FALSE(session.state.busy);
    EXPECT_TRUE(Enabled(ButtonNew));
    EXPECT_TRUE(Enabled(ButtonDownload));
    EXPECT_TRUE(Enabled(ButtonPreferences));
    EXPECT_FALSE(Enabled(ButtonView));  // the zip's rule
    EXPECT_FALSE(Enabled(ButtonCopy));
    EXPECT_TRUE(Enabled(ButtonEdit));  // alice's
    EXPECT_TRUE(Enabled(ButtonDelete));
}

TEST_F(SelectionTest, EveryListEventSelectsAndShows) {
    for (const auto& type : {wxEVT_LIST_ITEM_ACTIVATED, wxEVT_LIST_ITEM_RIGHT_CLICK, wxEVT_LIST_BEGIN_DRAG,
                             wxEVT_LIST_ITEM_FOCUSED, wxEVT_LIST_ITEM_DESELECTED}) {
        ContributionListView& list = window->contributionList();
        // Each round starts on record 0, so that details left over from the previous round can't
        // pass for the result of this event.
        ClickRow(RowOf(0));
        list.SetItemState(RowOf(7), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);  // silently
        // Even the deselected event shows record 7, because a row is selected when it arrives;
        // with none selected, the same event disables the row buttons instead.
        wxListEvent event(type, IdOf(ListContributions));
        event.m_itemIndex = RowOf(7);
        Send(list, event);
        EXPECT_EQ(session.selected.sdescription, "Short 7");
        EXPECT_EQ(DetailsTitleText(), "Short 7 (Window - Linux - Mac)");
    }
}

TEST_F(SelectionTest, ToolbarActionsRunBusyAndEndIt) {
    std::vector<std::pair<MainGadget, bool>> started;
    // The busy flag is stored at the moment the observer is called, which lets the test check
    // later that the window was already busy when the action was announced.
    window->SetActionObserver([&](MainGadget button) { started.emplace_back(button, session.state.busy); });
    Record(9).file = "a.zq";
    // Nothing listens there: a fetch ends at once with its error.
    session.server.port = UnusedLoopbackPort();
    // Row 0 is record 9, the one just given a.zq, so View and Copy are enabled and all seven
    // buttons can be clicked.
    ClickRow(0);
    for (MainGadget button : ActionButtons) {
        Click(button);
        // The windows that an action opens keep the busy state until they close.
        if (window->editor() != nullptr) window->editor()->CloseEditorWindow();
        if (window->viewer() != nullptr) window->viewer()->CloseViewerWindow();
        if (window->preferencesWindow() != nullptr) window->preferencesWindow()->ClosePreferencesWindow();
        // The next button can be clicked once the current action has ended, as the toolbar is
        // disabled while busy.
        EXPECT_TRUE(WaitUntil([this] { return !session.state.busy; })) << button;
        PumpEvents();
    }
    // The count is asserted before the loop because the loop indexes the vector up to 6.
    ASSERT_EQ(started.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(started[i].first, ActionButtons[i]);
        EXPECT_TRUE(started[i].second);
    }
    // All seven enabled again also shows that the row is still selected after the actions, since
    // five of them need one.
    for (MainGadget button : ActionButtons) EXPECT_TRUE(Enabled(button)) << button;
}

TEST_F(SelectionTest, CtrlPActsAsThePreferencesButtonUnlessBusy) {
    std::vector<MainGadget> started;
    window->SetActionObserver([&](MainGadget button) { started.push_back(button); });
    const auto press = [this] {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = 'P';
        key.m_controlDown = true;
        Send(*window, key);
    };
    press();
    EXPECT_EQ(started, std::vector<MainGadget>{ButtonPreferences});
    window->SetBusy(true);
    press();
    EXPECT_EQ(started.size(), 1u);
    // Busy is ended first, so that the plain P below can be ignored for one reason alone, the
    // missing Ctrl key.
    window->SetBusy(false);
    wxKeyEvent plain(wxEVT_CHAR_HOOK);
    plain.m_keyCode = 'P';
    Send(*window, plain);
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(SelectionTest, RealClickOnARowAndRealCtrlP) {
    std::vector<MainGadget> started;
    window->SetActionObserver([&](MainGadget button) { started.push_back(button); });
    window->Raise();
    // Simulated input goes to whatever is in front, so the window gets up to a second to become
    // active. The result isn't checked, and the test goes on either way.
    WaitUntil([this] { return window->IsActive(); }, std::chrono::milliseconds(1000));
    ContributionListView& list = window->contributionList();
    wxRect row;
    ASSERT_TRUE(list.GetItemRect(RowOf(7), row));
    // The row's rectangle is in the list's client coordinates but the simulator takes screen
    // coordinates. The point lies 40 pixels in from the left edge and halfway down the row.
    const wxPoint onRow = list.ClientToScreen(row.GetPosition() + wxPoint(40, row.height / 2));
    wxUIActionSimulator input;
    input.MouseMove(onRow);
    input.MouseClick();
    input.MouseMove(onRow);  // the simulator sends its last request with the next one
    EXPECT_TRUE(WaitUntil([this] { return session.selected.sdescription == "Short 7"; }));
    EXPECT_EQ(DetailsTitleText(), "Short 7 (Window - Linux - Mac)");

    input.KeyDown('P', wxMOD_CONTROL);
    input.KeyUp('P', wxMOD_CONTROL);
    input.MouseMove(onRow);
    EXPECT_TRUE(WaitUntil([&] { return !started.empty(); }));
    EXPECT_EQ(started, std::vector<MainGadget>{ButtonPreferences});
}

// A refill leaves no row selected: the first Down selects the top row, as
// the first Down in a list that has just been shown does.
TEST_F(SelectionTest, RealDownAfterARefillSelectsTheTopRow) {
    window->Raise();
    WaitUntil([this] { return window->IsActive(); }, std::chrono::milliseconds(1000));
    ClickRow(RowOf(7));
    ContributionListView& list = window->contributionList();
    list.SetFocus();
    ChooseCategory(0);
    PumpEvents();
    ASSERT_FALSE(list.SelectedRow());
    // Two Down presses need rows 0 and 1, and the third row makes sure that the second press
    // doesn't end on the last one.
    ASSERT_GT(list.RowCount(), 2);
    wxUIActionSimulator input;
    for (const long expected : {0L, 1L}) {
        input.Char(WXK_DOWN);
        EXPECT_TRUE(WaitUntil([&] { return list.SelectedRow() == std::optional<long>(expected); }))
            << "Down " << expected + 1 << " selected " << list.SelectedRow().value_or(-1);
    }
    // Row 1 is where the second Down stopped. The list is asked for its record, since RowOf's
    // arithmetic holds only while all ten records are shown.
    const std::optional<int> top = list.RecordIndexOfRow(1);
    ASSERT_TRUE(top);
    EXPECT_EQ(session.selected.sdescription, session.library.Contributions[static_cast<std::size_t>(*top)].sdescription);
}

// wxMSW moves the focus off a button that is being disabled to the next Tab
// stop, an OS box; GTK's focus leaves a box when a button is clicked. Neither
// may refill the list, which would drop the row the action is about to read.
TEST_F(SelectionTest, FocusPassingThroughTheFiltersKeepsTheSelection) {
    session.server.port = UnusedLoopbackPort();  // the download fails at once
    ClickRow(RowOf(7));
    ContributionListView& list = window->contributionList();
    for (MainGadget box : {CheckWindows, CheckLinux, CheckMac}) {
        for (const auto& type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS}) {
            // The focus events are sent by hand first and the focus is then really moved, so both
            // the handlers and the platform's own order of events are covered.
            wxFocusEvent focus(type, IdOf(box));
            Send(*window->FindWindow(IdOf(box)), focus);
        }
        window->FindWindow(IdOf(box))->SetFocus();
        PumpEvents();
        EXPECT_EQ(list.SelectedRow(), std::optional<long>(RowOf(7))) << box;
        EXPECT_EQ(ShownRecords().size(), 10u);
    }
    Click(ButtonDownload);
    EXPECT_TRUE(WaitUntil([this] { return !session.state.busy; }));
    EXPECT_EQ(list.SelectedRow(), std::optional<long>(RowOf(7)));
    EXPECT_EQ(session.selected.sdescription, "Short 7");
}

// A real click moves the focus from wherever it was to the button before the
// action runs: the action still works on the selected row, which stays selected.
TEST_F(SelectionTest, RealClickOnAToolbarButtonActsOnTheSelectedRow) {
    std::vector<MainGadget> started;
    window->SetActionObserver([&](MainGadget button) { started.push_back(button); });
    session.server.port = UnusedLoopbackPort();  // the download fails at once
    window->Raise();
    WaitUntil([this] { return window->IsActive(); }, std::chrono::milliseconds(1000));
    ClickRow(RowOf(7));
    // Putting the focus on a filter box makes the click below take it away from there, which is
    // the path that could refill the list.
    window->FindWindow(IdOf(CheckWindows))->SetFocus();
    PumpEvents();
    wxWindow& download = *window->FindWindow(IdOf(ButtonDownload));
    const wxPoint onButton = download.ClientToScreen(wxPoint(download.GetSize().x / 2, download.GetSize().y / 2));
    wxUIActionSimulator input;
    input.MouseMove(onButton);
    input.MouseClick();
    input.MouseMove(onButton);  // the simulator sends its last request with the next one
    // Not being busy is also true before the click arrives, so the wait needs the started action
    // and a shown message as well to know that the download has run and failed.
    ASSERT_TRUE(WaitUntil([&] { return !started.empty() && !session.state.busy && !fakeUi->messages.empty(); }));
    EXPECT_EQ(started, std::vector<MainGadget>{ButtonDownload});
    for (const ShownMessage& message : fakeUi->messages) {
        // This text would mean that the action found no selected row.
        EXPECT_NE(message.text, CommonTexts::SelectAContribution.french);
    }
    EXPECT_EQ(window->contributionList().SelectedRow(), std::optional<long>(RowOf(7)));
    EXPECT_EQ(session.selected.sdescription, "Short 7");
}

}  // namespace
}  // namespace zqc::test
