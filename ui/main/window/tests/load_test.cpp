// The list load from the window: the request, a server that cannot be
// reached, and a reload once it answers.

#include <chrono>
#include <string>

#include <wx/listbox.h>

#include "protocol/server_config.h"
#include "protocol/list.h"
#include "tests/support/gui/gui_test.h"
#include "tests/support/loopback_server.h"
#include "ui/common/wx_text.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/tests/list_answer.h"
#include "ui/main/window/tests/main_window_fixture.h"

namespace zqc::test {
namespace {

constexpr MainGadget ActionButtons[] = {ButtonNew,  ButtonView,     ButtonEdit,       ButtonDelete,
                                        ButtonCopy, ButtonDownload, ButtonPreferences};

using LoadTest = MainWindowTest;

TEST_F(LoadTest, LoadFillsBothListsNewestFirstAndEndsTheBusyState) {
    LoopbackServer server(CannedAnswer(ListAnswer()));
    session.server.port = server.Port();
    Open();
    window->FillCategoryList();
    window->SetBusy(true);
    window->LoadContributionList();
    PumpEvents();
    EXPECT_NE(server.FirstRequest().find("POST /zqc/zqcxmllist.php?&version=118 HTTP/1.0\r\n"), std::string::npos);
    EXPECT_TRUE(fakeUi->messages.empty());
    EXPECT_FALSE(session.state.busy);
    EXPECT_EQ(session.library.ContributionCount(), 3);
    EXPECT_EQ(FromWx(window->categoryList().GetString(0)), "Tous (3)");
    EXPECT_EQ(FromWx(window->categoryList().GetString(1)), "Code seul (1)");
    EXPECT_EQ(FromWx(window->categoryList().GetString(37)), "XML (1)");
    const ContributionListView& list = window->contributionList();
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(FromWx(list.GetItemText(0, 2)), "Short 2");
    EXPECT_EQ(FromWx(list.GetItemText(2, 2)), "Short 0");
    // No row is selected yet: only the buttons that need none are on.
    for (MainGadget button : ActionButtons) {
        EXPECT_EQ(Enabled(button), button == ButtonNew || button == ButtonPreferences) << button;
    }

    window->FillContributorCombo();
    window->SelectTopContribution();
    PumpEvents();
    EXPECT_TRUE(Enabled(ButtonDownload));
    EXPECT_EQ(session.selected.sdescription, "Short 2");
    EXPECT_EQ(DetailsTitleText(), "Short 2 (Window - Mac)");
}

TEST_F(LoadTest, UnreachableServerTellsOnceAndLeavesOnlyReloadUsable) {
    session.server.port = UnusedLoopbackPort();
    Open();
    window->FillCategoryList();
    window->LoadContributionList();
    PumpEvents();
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].title, "Information");
    EXPECT_EQ(fakeUi->messages[0].text, "Impossible de se connecter avec le serveur\n" + ServerAddressText(session.server));
    EXPECT_EQ(fakeUi->messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(window->contributionList().GetItemCount(), 0);
    EXPECT_TRUE(session.state.busy);
    for (MainGadget button : ActionButtons) EXPECT_FALSE(Enabled(button)) << button;
    EXPECT_TRUE(Enabled(ButtonReload));
    EXPECT_EQ(window->Gadget(MainGadget::DetailsTitle), nullptr);

    // The server answers now: a press of the reload button fills the list.
    LoopbackServer server(CannedAnswer(ListAnswer()));
    session.server.port = server.Port();
    Click(ButtonReload);
    EXPECT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(window->contributionList().GetItemCount(), 3);
    EXPECT_FALSE(session.state.busy);
    EXPECT_TRUE(Enabled(ButtonNew));
}

// The visible list and the library part ways after a failed reload. The rows go and the code count
// returns to 0, but the three records and the selected contribution's texts stay.
TEST_F(LoadTest, FailedReloadEmptiesTheListButKeepsTheRecords) {
    LoopbackServer server(CannedAnswer(ListAnswer()));
    session.server.port = server.Port();
    Open();
    window->FillCategoryList();
    window->LoadContributionList();
    // Selecting the row and then calling SelectContribution fills session.selected directly. Row 1
    // is the middle of three records, hence "Short 1" at the end.
    window->contributionList().SelectRow(1);
    window->SelectContribution();
    // The good server still runs, but the session now points at a port where nothing listens, so
    // the reload fails to connect.
    session.server.port = UnusedLoopbackPort();
    Click(ButtonReload);
    EXPECT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(window->contributionList().GetItemCount(), 0);
    EXPECT_EQ(session.library.ContributionCount(), 3);
    EXPECT_EQ(session.library.CodeOnlyCount, 0);
    EXPECT_EQ(session.selected.sdescription, "Short 1");
}

// An answer that arrives whole with status 200 counts as a success even when it lists nothing. The
// window leaves the busy state with empty lists, unlike after a failed connection.
TEST_F(LoadTest, AnswerWithoutRecordsGivesEmptyListsAndNoMessage) {
    LoopbackServer server(CannedAnswer("HTTP/1.0 200 OK\r\n\r\nnothing listed"));
    session.server.port = server.Port();
    Open();
    window->FillCategoryList();
    window->LoadContributionList();
    PumpEvents();
    EXPECT_TRUE(fakeUi->messages.empty());
    EXPECT_EQ(window->contributionList().GetItemCount(), 0);
    EXPECT_EQ(FromWx(window->categoryList().GetString(0)), "Tous (0)");
    EXPECT_FALSE(session.state.busy);
}

// A server that answers with an error or never ends its answer is no empty
// library: the user is told, as when it cannot be reached.
TEST_F(LoadTest, ServerThatBringsNoLibraryTellsWhatHappenedAndKeepsTheRecords) {
    // This server sends the complete list but keeps the connection open, so the data is all there
    // and the end of the answer is not. The five seconds it holds on must exceed the receive
    // timeout set below.
    ConnectionScript stalled = CannedAnswer("HTTP/1.0 200 OK\r\n\r\n" + ListAnswer());
    stalled.end = ConnectionScript::End::HoldOpen;
    stalled.holdLimit = std::chrono::seconds{5};
    struct Case {
        const char* label;
        ConnectionScript script;
        std::string message;  // after "Le serveur 127.0.0.1:PORT "
    };
    // The error answer carries a complete list in its body as well, so the status alone has to
    // turn it down. The texts are in Latin-1, where E9 and E0 are single accented letters.
    const Case cases[] = {
        {"error status", CannedAnswer("HTTP/1.0 500 Internal Server Error\r\n\r\n" + ListAnswer()),
         "a r\xE9pondu par une erreur (statut 500)"},
        {"no whole answer in time", stalled, "n'a pas r\xE9pondu \xE0 temps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case first loads from a working server, so that there are three rows to lose and
        // three records to keep.
        LoopbackServer good(CannedAnswer(ListAnswer()));
        session.server.port = good.Port();
        Open();
        window->FillCategoryList();
        window->LoadContributionList();
        ASSERT_EQ(window->contributionList().GetItemCount(), 3);

        LoopbackServer failing(c.script);
        session.server.port = failing.Port();
        // One second is well under the five that the stalled server holds on, so the client gives
        // up first and the timeout message appears, not one about a closed connection.
        session.timeouts.receive = std::chrono::milliseconds{1000};
        Click(ButtonReload);
        ASSERT_EQ(fakeUi->messages.size(), 1u);
        EXPECT_EQ(fakeUi->messages[0].title, "Information");
        EXPECT_EQ(fakeUi->messages[0].text,
                  "Le serveur 127.0.0.1:" + std::to_string(failing.Port()) + " " + c.message);
        EXPECT_EQ(window->contributionList().GetItemCount(), 0);
        EXPECT_TRUE(session.state.busy);
        EXPECT_TRUE(Enabled(ButtonReload));
        EXPECT_FALSE(Enabled(ButtonNew));
        EXPECT_EQ(session.library.ContributionCount(), 3) << "the records stay";
        EXPECT_EQ(session.library.CodeOnlyCount, 0);
        // Open overwrites the window pointer, so the old window has to go before the next case.
        // The messages are cleared because each case expects to find exactly one.
        DestroyWindow();
        fakeUi->messages.clear();
    }
}

}  // namespace
}  // namespace zqc::test
