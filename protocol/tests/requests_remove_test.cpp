/*
 * Checks the request that removes a contribution from the server, first as text and then over a
 * loopback connection. BuildRemoveRequest turns the selection, user and password into one POST
 * line with encoded pairs; SendRemoveRequest must send exactly that text and report the outcome in
 * a RequestAnswer.
 */
#include "protocol/remove.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/loopback_server.h"
#include "protocol/tests/protocol_test_support.h"

namespace zqc {
namespace {

using namespace std::chrono_literals;

SelectedContribution Selected(const char* xmlfile, const char* hostfile) {
    SelectedContribution selected;
    selected.xmlfile = xmlfile;
    selected.hostfile = hostfile;
    return selected;
}

TEST(BuildRemoveRequest, SendsFourEncodedPairsAndNoContentType) {
    ServerConfig server;
    server.host = "zorqa.example";
    struct Case {
        const char* label;
        SelectedContribution selected;
        const char* user;
        const char* password;
        const char* request;
    };
    // The query starts with "?&", so each of the four pairs has its own leading ampersand. The
    // Latin-1 é is one byte and becomes %E9. With nothing selected both file names are sent as
    // %20, because a default selection holds a space there, while an empty user and password give
    // empty values.
    const Case cases[] = {
        {"user with a space and an accent",
         Selected("C1300000000.000.xml", "C1300000000.000.bin"), "Zo\xE9 Martin", "secret",
         "POST /zqc/zqcxmlremove.php?&xmlfile=C1300000000.000.xml&uploadfile=C1300000000.000.bin"
         "&contributor=Zo%E9%20Martin&password=secret HTTP/1.0\r\n"
         "Host: zorqa.example\r\n\r\n"},
        // A link has a hostfile like any other; a delimiter in the password
        // must not end its value early.
        {"link contribution, password with delimiters",
         Selected("C1300000001.000.xml", "C1300000001.000.bin"), "bob", "a&b=c d%",
         "POST /zqc/zqcxmlremove.php?&xmlfile=C1300000001.000.xml&uploadfile=C1300000001.000.bin"
         "&contributor=bob&password=a%26b%3Dc%20d%25 HTTP/1.0\r\n"
         "Host: zorqa.example\r\n\r\n"},
        {"nothing selected yet", SelectedContribution{}, "", "",
         "POST /zqc/zqcxmlremove.php?&xmlfile=%20&uploadfile=%20&contributor=&password= HTTP/1.0\r\n"
         "Host: zorqa.example\r\n\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildRemoveRequest(c.selected, c.user, c.password, server), c.request) << c.label;
    }
}

TEST(SendRemoveRequest, SendsTheRequestAndReportsNoConnection) {
    const SelectedContribution selected = Selected("C1300000000.000.xml", "C1300000000.000.bin");
    test::LoopbackServer server(test::CannedAnswer("HTTP/1.1 403 Forbidden\r\n\r\n"));
    const ServerConfig loopback = Loopback(server.Port());

    // The refusal is reported, not taken for a removal.
    const RequestAnswer refused = SendRemoveRequest(selected, "ann", "pw", loopback, Quick);
    // A refusal is still a completed exchange: notConnected stays false, and the status and
    // Accepted() show that nothing was accepted.
    EXPECT_FALSE(refused.notConnected);
    EXPECT_EQ(refused.status, 403);
    EXPECT_FALSE(refused.Accepted());
    EXPECT_EQ(server.FirstRequest(), BuildRemoveRequest(selected, "ann", "pw", loopback));

    // With no server listening on the port, notConnected tells this failure apart from a refusal.
    const RequestAnswer unreachable =
        SendRemoveRequest(selected, "ann", "pw", Loopback(test::UnusedLoopbackPort()), Quick);
    EXPECT_TRUE(unreachable.notConnected);
    EXPECT_FALSE(unreachable.Accepted());
}

}  // namespace
}  // namespace zqc
