/*
 * Checks how the contribution list is fetched and taken into a ContributionLibrary.
 * BuildListRequest forms the request, StartListExchange runs the exchange in the background,
 * CheckListExchange turns its result into a ListLoadResult with the HTTP status, and
 * ListLoadFailureText words a failure for the user. LoadContributionList is tested from request to
 * filled library against a scripted loopback server. The rule that runs through these tests is
 * that a failed load keeps the earlier records but leaves the counts at zero, while an answer
 * without records counts as a success and empties the list.
 */
#include "protocol/list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "core/language.h"
#include "core/tests/text_pair_checks.h"
#include "protocol/transport.h"
#include "tests/support/loopback_server.h"
#include "protocol/tests/protocol_test_support.h"

namespace zqc {
namespace {

using namespace std::chrono_literals;
using test::ConnectionScript;

/// One list record: 18 fields separated by 0xAF, then 0xA4.
std::string ListRecord(const std::string& hostfile, const std::string& file, const std::string& contributor,
                       const std::string& category) {
    // The order of the fields is the wire format: xmlfile comes first, hostfile third and the
    // category code thirteenth. The last field is empty, so a record ends with a field separator
    // directly followed by the record separator.
    const std::string fields[18] = {"x" + hostfile + ".xml", "1", hostfile, "/zqc/upload/" + hostfile, file,
                                    "1300000000", contributor, "pw", "4.60", "w", "short", "long",
                                    category, "tags", "1", "0", "0", ""};
    std::string record;
    for (const std::string& field : fields) {
        // An empty record stands for "first field", which works only because the first field is
        // never empty. Later empty fields still get their separator, 17 in all.
        if (!record.empty()) {
            record += FieldSeparator;
        }
        record += field;
    }
    return record + RecordSeparator;
}

// Sent out of order and with one lower-case "c" on purpose. Sorted without regard to case the
// hostfiles run 1200000000, 1250000000, 1300000000; a plain byte comparison would put the
// lower-case name last.
const std::string ListAnswer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" +
                               ListRecord("C1300000000.000.bin", "tool.zq", "Ann", "C002") +
                               ListRecord("c1200000000.000.bin", "notes.txt", "Bob", "C002") +
                               ListRecord("C1250000000.000.bin", "lib.zqi", "Ann", "C032");

// Covers the default port, where the Host line has no number. The form with a port is checked in
// SendsExactRequestAndAppliesTheAnswer, whose server listens on another port.
TEST(BuildListRequest, HostLineNamesThePortOnlyWhenNot80) {
    ServerConfig server;
    server.host = "zorqa.example";
    EXPECT_EQ(BuildListRequest(server),
              "POST /zqc/zqcxmllist.php?&version=118 HTTP/1.0\r\n"
              "Content-Type: application/x-www-form-urlencoded; charset=iso-8859-1\r\n"
              "Host: zorqa.example\r\n"
              "\r\n");
}

class LoadContributionListTest : public ::testing::Test {
protected:
    // The category rows have to be in place before a load, since counts are kept in them and
    // CategoryCount looks codes up there.
    void SetUp() override { CopyCategoryTable(library.categories); }

    // The code must exist in the table, because the row found is used as an index without a check.
    int CategoryCount(std::string_view code) const {
        return library.categories[static_cast<std::size_t>(FindCategory(library.categories, code))].count;
    }

    ContributionLibrary library;
};

TEST_F(LoadContributionListTest, SendsExactRequestAndAppliesTheAnswer) {
    test::LoopbackServer server(test::CannedAnswer(ListAnswer));
    // Counts left from an earlier load must not add up with the new ones.
    library.CodeOnlyCount = 5;
    library.categories[static_cast<std::size_t>(FindCategory(library.categories, "C002"))].count = 9;

    ASSERT_EQ(LoadContributionList(library, Loopback(server.Port()), Quick), ListLoadResult::Loaded);

    EXPECT_EQ(server.FirstRequest(),
              "POST /zqc/zqcxmllist.php?&version=118 HTTP/1.0\r\n"
              "Content-Type: application/x-www-form-urlencoded; charset=iso-8859-1\r\n"
              "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"
              "\r\n");
    ASSERT_EQ(library.ContributionCount(), 3);
    // These three lines pin the sorting by hostfile without regard to case; the answer brought
    // them in the order 1300000000, 1200000000, 1250000000.
    EXPECT_EQ(library.Contributions[0].hostfile, "c1200000000.000.bin");
    EXPECT_EQ(library.Contributions[1].hostfile, "C1250000000.000.bin");
    EXPECT_EQ(library.Contributions[2].hostfile, "C1300000000.000.bin");
    EXPECT_EQ(library.categories[CategoryRowAll].count, 3);
    // Matches the two file names ending in .zq and .zqi; notes.txt is left out of this count.
    EXPECT_EQ(library.CodeOnlyCount, 2);
    EXPECT_EQ(CategoryCount("C002"), 2);
    EXPECT_EQ(CategoryCount("C032"), 1);
    // Ann sent two records but is listed once.
    EXPECT_EQ(library.contributors, (Contributors{"Ann", "Bob"}));
}

// The exchange runs while the caller goes on: the server has the request
// before anyone waits for the answer, which is the whole answer.
TEST(StartListExchange, SendsTheRequestWithoutBeingWaitedFor) {
    test::LoopbackServer server(test::CannedAnswer(ListAnswer));
    std::future<ExchangeResult> started = StartListExchange(Loopback(server.Port()), Quick);

    EXPECT_EQ(server.FirstRequest(), BuildListRequest(Loopback(server.Port())));
    // A std::future gives its result only once, so it is kept in a variable for both checks.
    const ExchangeResult result = started.get();
    EXPECT_EQ(result.answer, ListAnswer);
    EXPECT_EQ(CheckListExchange(result), ListLoadResult::Loaded);
}

TEST(StartListExchange, BringsAFailureAsTheExchangeWould) {
    // Failures travel as flags inside the ExchangeResult, so get() returns normally here. Calling
    // it at once on the returned future blocks until the exchange is over.
    EXPECT_TRUE(StartListExchange(Loopback(test::UnusedLoopbackPort()), Quick).get().notConnected);

    ConnectionScript late;
    // The server stays silent for 2 s, ten times the receive limit of 200 ms set below, so the
    // time-out comes first even on a slow machine.
    late.answer = {{ListAnswer, 2s}};
    test::LoopbackServer server(late);
    platform::TcpTimeouts timeouts = Quick;
    timeouts.receive = 200ms;
    const ExchangeResult result = StartListExchange(Loopback(server.Port()), timeouts).get();
    EXPECT_EQ(CheckListExchange(result), ListLoadResult::TimedOut);
}

TEST_F(LoadContributionListTest, NotConnectedKeepsRecordsAndLeavesCountsAtZero) {
    {
        test::LoopbackServer server(test::CannedAnswer(ListAnswer));
        ASSERT_EQ(LoadContributionList(library, Loopback(server.Port()), Quick), ListLoadResult::Loaded);
    }
    // Copied after a successful load, so there are three records and non-zero counts that the
    // failing load could disturb.
    const ContributionLibrary before = library;

    EXPECT_EQ(LoadContributionList(library, Loopback(test::UnusedLoopbackPort()), Quick),
              ListLoadResult::NotConnected);

    ASSERT_EQ(library.ContributionCount(), before.ContributionCount());
    for (std::size_t i = 0; i < library.Contributions.size(); ++i) {
        EXPECT_EQ(library.Contributions[i].hostfile, before.Contributions[i].hostfile);
    }
    EXPECT_EQ(library.contributors, before.contributors);
    // The counts are cleared even though the records survive, so after a failure they no longer
    // describe the list. A caller that goes on showing the old records has to count again.
    EXPECT_EQ(library.CodeOnlyCount, 0);
    for (int row = CategoryRowCodeOnly; row < CategoryRowCount; ++row) {
        EXPECT_EQ(library.categories[static_cast<std::size_t>(row)].count, 0) << "category row " << row;
    }
}

TEST_F(LoadContributionListTest, AnswerWithoutRecordsEmptiesTheList) {
    {
        test::LoopbackServer server(test::CannedAnswer(ListAnswer));
        ASSERT_EQ(LoadContributionList(library, Loopback(server.Port()), Quick), ListLoadResult::Loaded);
    }
    // This server accepts the request and closes without sending a byte. With no error status and
    // no early end to report, that is a valid empty list, unlike the failure to connect above,
    // which keeps the records.
    test::LoopbackServer server(test::ConnectionScript{});
    EXPECT_EQ(LoadContributionList(library, Loopback(server.Port()), Quick), ListLoadResult::Loaded);
    EXPECT_EQ(library.ContributionCount(), 0);
    EXPECT_EQ(library.categories[CategoryRowAll].count, 0);
    EXPECT_EQ(library.CodeOnlyCount, 0);
}

// A server that answers but brings no library: the load fails, the records
// stay as they were and the counts stay at zero, as when it cannot be reached.
TEST_F(LoadContributionListTest, AnswersThatBringNoLibraryFailTheLoad) {
    const std::string records = ListRecord("C1400000000.000.bin", "new.zq", "Cy", "C002");
    ConnectionScript stalled = test::CannedAnswer("HTTP/1.1 200 OK\r\n\r\n" + records);
    // Status and records arrive in full, yet the connection stays open without a Content-Length,
    // so nothing marks the end and the load must run into its time limit.
    stalled.end = ConnectionScript::End::HoldOpen;
    stalled.holdLimit = 5s;
    // Announces twice the bytes it sends, so exactly half of the body is missing when the
    // connection ends.
    ConnectionScript resetHalfWay = test::CannedAnswer("HTTP/1.1 200 OK\r\nContent-Length: " +
                                                       std::to_string(2 * records.size()) + "\r\n\r\n" + records);
    // Closing a socket that still holds unread input makes the usual TCP stacks send a reset
    // instead of an orderly end. Reading the request would turn this into the plain early close of
    // the case before it.
    resetHalfWay.read = ConnectionScript::Read::Nothing;
    resetHalfWay.answer[0].pauseBefore = 50ms;  // the request is in, unread, when the server closes
    resetHalfWay.end = ConnectionScript::End::CloseAtOnce;
    struct Case {
        const char* label;
        ConnectionScript script;
        ListLoadResult result;
        int status;
    };
    // The expected status is the one in the status line, reported even when the load fails for
    // another reason, as with the 200 of the stalled answer. It is 0 where the answer has no
    // status line. The 404 case ends its lines with a bare line feed, which must be understood as
    // well.
    const Case cases[] = {
        {"server error", test::CannedAnswer("HTTP/1.1 500 Internal Server Error\r\n\r\n" + records),
         ListLoadResult::ErrorStatus, 500},
        {"not found, HTTP/1.0", test::CannedAnswer("HTTP/1.0 404 Not Found\n\n"), ListLoadResult::ErrorStatus, 404},
        {"informational status", test::CannedAnswer("HTTP/1.1 100 Continue\r\n\r\n" + records),
         ListLoadResult::ErrorStatus, 100},
        {"no end of the answer in time", stalled, ListLoadResult::TimedOut, 200},
        {"more records than a list may hold", test::CannedAnswer(std::string(MaxListRecords + 1, RecordSeparator)),
         ListLoadResult::TooLarge, 0},
        // Half of the announced records, then the server's close or a reset:
        // a library cut short is no library.
        {"closed before the announced end",
         test::CannedAnswer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(2 * records.size()) +
                            "\r\n\r\n" + records),
         ListLoadResult::Incomplete, 200},
        {"reset before the announced end", resetHalfWay, ListLoadResult::Incomplete, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        {
            // Loads the good list again for each case, so that every failure starts from three
            // records and non-zero counts. Without it, the zero checks would pass from the second
            // case on merely because of the failure before.
            test::LoopbackServer server(test::CannedAnswer(ListAnswer));
            ASSERT_EQ(LoadContributionList(library, Loopback(server.Port()), Quick), ListLoadResult::Loaded);
        }
        test::LoopbackServer server(c.script);
        const ListLoadOutcome outcome = LoadContributionList(library, Loopback(server.Port()), Quick);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.status, c.status);
        ASSERT_EQ(library.ContributionCount(), 3) << "the earlier records stay";
        EXPECT_EQ(library.Contributions[0].hostfile, "c1200000000.000.bin");
        EXPECT_EQ(library.CodeOnlyCount, 0);
        EXPECT_EQ(CategoryCount("C002"), 0);
    }
}

TEST_F(LoadContributionListTest, AnswersThatAreReadAsRecords) {
    const std::string records = ListRecord("C1400000000.000.bin", "new.zq", "Cy", "C002") +
                                ListRecord("C1410000000.000.bin", "b.txt", "Di", "C032");
    struct Case {
        const char* label;
        std::string answer;
        std::string firstXmlfile;
    };
    // The xmlfile of the first record shows where the header was taken to end, because it is the
    // first field after it. In the "5x0" case the status cannot be read, but the header is still
    // skipped up to its empty line.
    const Case cases[] = {
        {"accepted with another 2xx code", "HTTP/1.1 203 Non-Authoritative\r\n\r\n" + records,
         "xC1400000000.000.bin.xml"},
        // Without a status line nothing says the server failed.
        {"no status line", records, "xC1400000000.000.bin.xml"},
        {"a status line of another shape", "HTTP/1.1 5x0 Odd\r\n\r\n" + records, "xC1400000000.000.bin.xml"},
        // With no empty line there is no header to skip: the lines stay in
        // front of the first record, as the records would be without a header.
        {"a header that never ends", "HTTP/1.1 200 OK\r\nServer: odd\r\n" + records,
         "HTTP/1.1 200 OK\r\nServer: odd\r\nxC1400000000.000.bin.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::LoopbackServer server(test::CannedAnswer(c.answer));
        ASSERT_EQ(LoadContributionList(library, Loopback(server.Port()), Quick), ListLoadResult::Loaded);
        ASSERT_EQ(library.ContributionCount(), 2);
        EXPECT_EQ(library.Contributions[0].xmlfile, c.firstXmlfile);
        // The second record must come through unharmed in each case, also when header lines stick
        // to the first one; they hold no separator and so do not shift its fields.
        EXPECT_EQ(CategoryCount("C032"), 1);
    }
}

TEST(CheckListExchange, TheLimitsOfOneAnswer) {
    struct Case {
        const char* label;
        ExchangeResult exchange;
        ListLoadResult result;
    };
    const std::string header = "HTTP/1.1 200 OK\r\n\r\n";
    // The flags in the braces are notConnected, timedOut and cut, then the answer, then
    // incomplete, which is false where it is left out. Records are counted by their separators, so
    // a run of bare separators is enough to reach the limit. With the header's 5 separators
    // counted in, the third case would be TooLarge. The mixed cases fix the order of precedence: a
    // readable error status is reported before an early end or a time-out, even when the header
    // has no empty line yet.
    const Case cases[] = {
        {"as many records as a list may hold", {false, false, false, header + std::string(MaxListRecords, RecordSeparator)},
         ListLoadResult::Loaded},
        {"one record more", {false, false, false, header + std::string(MaxListRecords + 1, RecordSeparator)},
         ListLoadResult::TooLarge},
        // The separators of the header are no records.
        {"separators in the header",
         {false, false, false, "HTTP/1.1 200 OK\r\nX: " + std::string(5, RecordSeparator) + "\r\n\r\n" +
                                   std::string(MaxListRecords, RecordSeparator)},
         ListLoadResult::Loaded},
        {"cut at the size limit", {false, false, true, header + "a" + RecordSeparator}, ListLoadResult::TooLarge},
        {"timed out", {false, true, false, header}, ListLoadResult::TimedOut},
        {"ended before the whole answer", {false, false, false, header + "a" + RecordSeparator, true},
         ListLoadResult::Incomplete},
        {"an error status wins over an early end", {false, false, false, "HTTP/1.0 500 Oops\r\n\r\n", true},
         ListLoadResult::ErrorStatus},
        {"not connected", {true, false, false, ""}, ListLoadResult::NotConnected},
        {"an error status wins over a time-out", {false, true, false, "HTTP/1.0 503 Busy\r\n"},
         ListLoadResult::ErrorStatus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CheckListExchange(c.exchange).result, c.result);
    }
}

TEST(ListLoadFailureText, NamesTheServerAndWhatHappenedInBothLanguages) {
    ServerConfig server;
    server.host = "zorqa.example";
    server.port = 8080;
    struct Case {
        ListLoadOutcome outcome;
        std::string french;
        std::string english;
    };
    // The French texts are single-byte Latin-1, so \xE9 is one character. Some literals are split
    // after it because a hex escape takes in every hex digit that follows: \xE9 directly before "e
    // par" would be read as one longer escape. The status appears in the text for ErrorStatus
    // only, and a successful load gives an empty text.
    const Case cases[] = {
        {{ListLoadResult::NotConnected, 0}, "Impossible de se connecter avec le serveur\nzorqa.example:8080",
         "Unable To connect To the server\nzorqa.example:8080"},
        {{ListLoadResult::TimedOut, 0}, "Le serveur zorqa.example:8080 n'a pas r\xE9pondu \xE0 temps",
         "The server zorqa.example:8080 did not answer in time"},
        {{ListLoadResult::ErrorStatus, 502}, "Le serveur zorqa.example:8080 a r\xE9pondu par une erreur (statut 502)",
         "The server zorqa.example:8080 answered with an error (status 502)"},
        {{ListLoadResult::TooLarge, 0},
         "La liste envoy\xE9" "e par le serveur zorqa.example:8080 d\xE9passe la taille admise",
         "The list sent by the server zorqa.example:8080 is larger than allowed"},
        {{ListLoadResult::Incomplete, 200},
         "La liste envoy\xE9" "e par le serveur zorqa.example:8080 est incompl\xE8te",
         "The list sent by the server zorqa.example:8080 is not complete"},
        {{ListLoadResult::Loaded, 200}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        {
            // The inner block ends the French scope before the English one begins, so the two
            // language settings never overlap.
            const test::LanguageScope french(LanguageFrench);
            EXPECT_EQ(ListLoadFailureText(c.outcome, server), c.french);
        }
        const test::LanguageScope english(LanguageEnglish);
        EXPECT_EQ(ListLoadFailureText(c.outcome, server), c.english);
    }
}

}  // namespace
}  // namespace zqc
