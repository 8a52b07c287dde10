// ButtonDelete: the question, the removal request, the server's refusals and
// the reload that shows what the server holds.

#include "protocol/server_config.h"
#include "core/common_texts.h"
#include "core/language.h"
#include "protocol/list.h"
#include "protocol/remove.h"
#include "tests/support/gui/gui_test.h"
#include "tests/support/loopback_server.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/tests/list_answer.h"
#include "ui/main/window/tests/main_window_fixture.h"

namespace zqc::test {
namespace {

// No Content-Length is given, so under HTTP/1.0 the body runs until the connection closes and any
// list text can be appended as it is.
const std::string Header = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";

// The tests start with OpenOn, press ButtonDelete with the replies queued in fakeUi->answers, then
// compare three things: the messages shown, the requests the server received and the rows left in
// the list.
class RemoveTest : public MainWindowTest {
protected:
    // The server answers the first list, then the removal, then the list again.
    void OpenOn(const std::string& removalAnswer, const std::string& listAfter) {
        server = std::make_unique<LoopbackServer>(std::vector<ConnectionScript>{
            CannedAnswer(ListAnswer()), CannedAnswer(removalAnswer), CannedAnswer(listAfter)});
        // The port is known once the server exists, and the session must hold it before
        // LoadFromServer connects.
        session.server.port = server->Port();
        session.preferences.User = "alice";
        session.preferences.Password = "pw";
        Open(LanguageEnglish);
        LoadFromServer();
        // Rows are newest first: bob's a.zq, alice's c.txt, alice's b.zip.
        ClickRow(1);
        // A failed ASSERT ends OpenOn, not the test that called it.
        ASSERT_EQ(session.selected.file, "c.txt");
        ASSERT_TRUE(Enabled(ButtonDelete));
    }

    std::unique_ptr<LoopbackServer> server;
};

TEST_F(RemoveTest, ConfirmedRemovalSendsTheRequestAndReloads) {
    // The second list holds one record where the first held three. One row at the end therefore
    // proves a reload; taking the row out locally would leave two.
    OpenOn("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", Header + Piece(2, "C013", "a.zq", "bob"));
    // Copied before the click, because the reload may change session.selected before the request
    // is compared.
    const SelectedContribution removed = session.selected;
    fakeUi->answers = {MessageAnswer::Yes};
    Click(ButtonDelete);

    const auto served = server->Served(3);
    ASSERT_EQ(served.size(), 3u);
    // Index 0 is the opening list, 1 the removal and 2 the reload.
    EXPECT_EQ(served[1].received, BuildRemoveRequest(removed, "alice", "pw", session.server));
    EXPECT_NE(served[2].received.find("zqcxmllist.php"), std::string::npos);
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].text, "Are you sure you remove this contribution ?");
    EXPECT_EQ(fakeUi->messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(window->contributionList().RowCount(), 1);
    EXPECT_FALSE(session.state.busy);
}

TEST_F(RemoveTest, DeclinedRemovalSendsNothing) {
    OpenOn("HTTP/1.1 200 OK\r\n\r\n", ListAnswer());
    fakeUi->answers = {MessageAnswer::No};
    Click(ButtonDelete);
    // The one request is the opening list; a removal would be the second.
    EXPECT_EQ(server->Served(1).size(), 1u);
    EXPECT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_FALSE(session.state.busy);
    EXPECT_TRUE(Enabled(ButtonDelete));
    EXPECT_EQ(window->contributionList().RowCount(), 3);
}

TEST_F(RemoveTest, RefusalsAreToldAfterTheReload) {
    struct Case {
        const char* answer;
        const char* message;
    };
    // The last answer has no status line, so the message gives a reason in place of a status
    // number.
    const Case cases[] = {
        {"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n",
         "The server refused To remove the contribution (status 403)"},
        {"HTTP/1.1 500 Internal Server Error\r\n\r\n", "The server refused To remove the contribution (status 500)"},
        {"garbage", "The server refused To remove the contribution (no answer from the server)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        OpenOn(c.answer, ListAnswer());
        // fakeUi outlives the window, so messages of the previous case must go before they are
        // counted.
        fakeUi->messages.clear();
        fakeUi->answers = {MessageAnswer::Yes};
        Click(ButtonDelete);
        ASSERT_EQ(server->Served(3).size(), 3u);
        // The first message is the question, the second the refusal.
        ASSERT_EQ(fakeUi->messages.size(), 2u);
        EXPECT_EQ(fakeUi->messages[1].title, "Error");
        EXPECT_EQ(fakeUi->messages[1].text, c.message);
        EXPECT_EQ(window->contributionList().RowCount(), 3);
        EXPECT_FALSE(session.state.busy);
        DestroyWindow();
    }
}

TEST_F(RemoveTest, NoConnectionIsToldAndEndsTheBusyState) {
    OpenOn("", ListAnswer());
    // Changed after the list has loaded, so the removal is the first request to meet a port where
    // nobody listens.
    session.server.port = UnusedLoopbackPort();
    fakeUi->answers = {MessageAnswer::Yes};
    Click(ButtonDelete);
    // The question and a single connection error: the failure is not told twice.
    ASSERT_EQ(fakeUi->messages.size(), 2u);
    EXPECT_EQ(fakeUi->messages[1].text, "Unable To connect To the server\n" + ServerAddressText(session.server));
    EXPECT_FALSE(session.state.busy);
    // The rows from the opening load stay.
    EXPECT_EQ(window->contributionList().RowCount(), 3);
}

TEST_F(RemoveTest, NoSelectedRowAsksNothingAndSendsNothing) {
    OpenOn("HTTP/1.1 200 OK\r\n\r\n", ListAnswer());
    // A filter change empties the selection; the button is pressed anyway.
    SetCheck(CheckLinux, true);
    Click(ButtonDelete);
    // The hint is the sole message, so the Yes/No question was not put.
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].text, "Select a contribution !");
    EXPECT_FALSE(session.state.busy);
    EXPECT_EQ(server->Served(1).size(), 1u);
}

}  // namespace
}  // namespace zqc::test
